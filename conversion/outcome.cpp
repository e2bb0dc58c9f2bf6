/*
 * Runs a conversion and turns its result or its exception into an Outcome. One overload returns
 * the compose text and instructions inside the outcome; the other streams them to out as convert()
 * hands over pieces, and returns just the notices. Both end in the same catch-all, which passes
 * the exception in flight to failure_description().
 */
#include "outcome.h"

#include "conversion_error.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace conversion {

namespace {

// Call this only from inside a catch block: elsewhere current_exception() is null, and
// rethrow_exception() needs a real exception.
Outcome failed_outcome()
{
    Outcome outcome;
    outcome.failure = failure_description(std::current_exception());
    return outcome;
}

} // namespace

Outcome conversion_outcome(std::string text, ConversionOptions options, Instructions instructions)
{
    try {
        Conversion conversion = convert(std::move(text), options);
        Outcome outcome;
        outcome.converted = true;
        if (instructions == Instructions::Written) {
            // Reads the compose text, so it has to run before the move below takes that text away.
            outcome.instructions = generate_instructions(conversion.compose);
        }
        outcome.compose = std::move(conversion.compose);
        outcome.notices = std::move(conversion.notices);
        return outcome;
    } catch (...) {
        return failed_outcome();
    }
}

Outcome conversion_outcome(std::string text, ConversionOptions options, Instructions instructions, std::ostream& out)
{
    try {
        // The instructions' opening goes out with the first piece, once the text has been
        // read: a failure before that writes nothing.
        bool begun = false;
        // With three pieces the opening goes out once, ahead of the first: begun is already true
        // for the second.
        const auto write = [&](std::string_view piece) {
            if (!begun && instructions == Instructions::Written) {
                out << instructions_before_compose();
            }
            begun = true;
            out << piece;
        };
        Conversion conversion = convert(std::move(text), options, write);
        if (instructions == Instructions::Written) {
            out << instructions_after_compose();
        }
        Outcome outcome;
        outcome.converted = true;
        outcome.notices = std::move(conversion.notices);
        return outcome;
    } catch (...) {
        return failed_outcome();
    }
}

std::string failure_description(const std::exception_ptr& failure)
{
    // bad_alloc and length_error derive from std::exception, so their handlers must stay above the
    // general one to be reached.
    try {
        std::rethrow_exception(failure);
    } catch (const ConversionError& error) {
        return error.what();
    } catch (const std::bad_alloc&) {
        return "Командата е твърде голяма: няма достатъчно памет за конвертирането.";
    } catch (const std::length_error&) {
        return "Командата е твърде голяма: няма достатъчно памет за конвертирането.";
    } catch (const std::exception& error) {
        return std::string("Конвертирането не успя: ") + error.what();
    } catch (...) {
        return "Конвертирането не успя поради неочаквана грешка.";
    }
}

} // namespace conversion
