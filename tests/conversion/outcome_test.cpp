/*
 * Checks the layer that turns a conversion into a plain Outcome, with either results or a failure
 * sentence in it. Successful outcomes are compared with what convert and generate_instructions
 * return when called directly, so these tests do not repeat the expected Compose text. A failing
 * command must leave all the result fields empty, and failure_description must find a sentence for
 * whatever was thrown.
 */
#include "conversion_error.h"
#include "converter.h"
#include "outcome.h"

#include <exception>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace {

TEST(Outcome, ConvertedTextCarriesTheResultsAskedFor)
{
    // The second run is there to cause a notice. The check on expected.notices below makes sure of
    // it, as otherwise the comparison of notices could pass with two empty lists.
    const std::string text = "docker run -d nginx\ndocker run -d redis";
    const conversion::Conversion expected = conversion::convert(text);
    ASSERT_FALSE(expected.notices.empty());

    const conversion::Outcome written = conversion::conversion_outcome(text, {}, conversion::Instructions::Written);
    EXPECT_TRUE(written.converted);
    EXPECT_EQ(written.compose, expected.compose);
    EXPECT_EQ(written.instructions, conversion::generate_instructions(expected.compose));
    EXPECT_EQ(written.notices, expected.notices);
    EXPECT_EQ(written.failure, "");

    // Leaving the instructions out must not change the Compose text, only make the instructions
    // empty.
    const conversion::Outcome left_out = conversion::conversion_outcome(text, {}, conversion::Instructions::LeftOut);
    EXPECT_EQ(left_out.compose, expected.compose);
    EXPECT_EQ(left_out.instructions, "");

    // Shows that the options reach the conversion and are not replaced by the defaults.
    const conversion::Outcome all =
        conversion::conversion_outcome(text, {.all_options = true}, conversion::Instructions::LeftOut);
    EXPECT_EQ(all.compose, conversion::convert(text, {.all_options = true}).compose);
}

TEST(Outcome, FailedTextCarriesOnlyItsDescription)
{
    // The command names no image, so it fails with NoImage. Written is asked for all the same, to
    // show that a failure gives no instructions even then.
    const conversion::Outcome outcome =
        conversion::conversion_outcome("docker run -d", {}, conversion::Instructions::Written);
    EXPECT_FALSE(outcome.converted);
    // The expected sentence comes from the exception itself, so rewording it needs no change here.
    EXPECT_EQ(outcome.failure, conversion::ConversionError(conversion::ConversionError::Reason::NoImage).what());
    EXPECT_EQ(outcome.compose, "");
    EXPECT_EQ(outcome.instructions, "");
    EXPECT_TRUE(outcome.notices.empty());
}

// Whatever fails, the user gets a sentence, never an exception.
TEST(Outcome, EveryFailureIsDescribed)
{
    // Shared by bad_alloc and length_error: a text past the size a string can have is, to the
    // user, the same trouble as running out of memory. The library's own words, such as
    // "basic_string::_M_create", must not show.
    const std::string too_large = "Командата е твърде голяма: няма достатъчно памет за конвертирането.";
    const struct
    {
        const char* name;
        // An exception_ptr can hold any thrown type, even the int 42, so unrelated failures fit in
        // one table without a throw for each.
        std::exception_ptr failure;
        std::string description;
    } cases[] = {
        {"the conversion's own",
         std::make_exception_ptr(
             conversion::ConversionError(conversion::ConversionError::Reason::NoRun, "docker pull")),
         conversion::ConversionError(conversion::ConversionError::Reason::NoRun, "docker pull").what()},
        {"out of memory", std::make_exception_ptr(std::bad_alloc()), too_large},
        {"past a string's size", std::make_exception_ptr(std::length_error("basic_string::_M_create")), too_large},
        {"another exception", std::make_exception_ptr(std::runtime_error("disk on fire")),
         "Конвертирането не успя: disk on fire"},
        {"not an exception at all", std::make_exception_ptr(42), "Конвертирането не успя поради неочаквана грешка."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conversion::failure_description(c.failure), c.description);
    }
}

} // namespace
