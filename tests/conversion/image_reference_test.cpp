/*
 * Runs image references through check_image_reference and compares the fault, and often the
 * detail, with what a table row expects. The tables of accepted, refused and variable-bearing
 * references all pass through expect_checks, so one helper decides what counts as a match. The
 * notice test then looks at the sentence a user gets for a refused image, including how a very
 * long one is shortened. The last test feeds in images of several hundred thousand bytes and asks
 * only that nothing is thrown.
 */
#include "model/image_reference.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using conversion::ReferenceFault;

struct Case
{
    std::string reference;
    ReferenceFault fault;
    // Left empty, the detail is not compared at all, so such a row passes whatever detail the
    // check reports. Give it a value where the exact part that is refused matters.
    std::string detail = {};
};

// The shape the table accepts is 64 lowercase hex digits after the algorithm. The refused digests
// differ from it in one respect each: 34 digits, an unknown algorithm, or capital F.
const std::string digest = "sha256:" + std::string(64, 'f');

void expect_checks(const Case& c)
{
    // A failure below is reported at a line of this helper, which every row shares, so the trace
    // is what tells which reference failed.
    SCOPED_TRACE(c.reference);
    const conversion::ReferenceCheck found = conversion::check_image_reference(c.reference);
    // EXPECT rather than ASSERT, so a wrong fault still lets the detail be compared and the later
    // rows run.
    EXPECT_EQ(found.fault, c.fault);
    if (!c.detail.empty()) {
        EXPECT_EQ(found.detail, c.detail);
    }
}

// Docker's own examples (distribution/reference's reference_test.go and normalize_test.go),
// with what its client answers for each.
TEST(ImageReference, DockersExamples)
{
    // The length rows pin the limit of 255 to the path alone: "example.com/" with 255 letters
    // passes at 267 characters, while 250 bare letters fail because "library/" adds 8 and makes
    // 258. A detail leaves out what is not at fault: "test:5000/Uppercase/lowercase:tag" reports
    // "Uppercase/lowercase", without registry or tag. The literal "a\x01" "b" is in two pieces
    // because b is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        // Accepted.
        {"test_com", ReferenceFault::None},
        {"test.com:tag", ReferenceFault::None},
        {"test.com:5000", ReferenceFault::None}, // 5000 is the tag: a registry needs a path after it
        {"test.com/repo:tag", ReferenceFault::None},
        {"test:5000/repo:tag", ReferenceFault::None},
        {"test:5000/repo@" + digest, ReferenceFault::None},
        {"test:5000/repo:tag@" + digest, ReferenceFault::None},
        {"lowercase:Uppercase", ReferenceFault::None},
        {"sub-dom1.foo.com/bar/baz/quux:some-long-tag", ReferenceFault::None},
        {"b.gcr.io/test.example.com/my-app:test.example.com", ReferenceFault::None},
        {"xn--n3h.com/myimage:xn--n3h.com", ReferenceFault::None},
        {"foo_bar.com:8080", ReferenceFault::None},
        {"foo/foo_bar.com:8080", ReferenceFault::None},
        {"192.168.1.1:5000/repo:5050", ReferenceFault::None},
        {"[2001:db8::1]:5000/repo:tag", ReferenceFault::None},
        {"[::1]:5000/repo", ReferenceFault::None},
        {"a__b/c---d/e.f", ReferenceFault::None},
        {"MyRegistry/app", ReferenceFault::None}, // a first part with capitals is a registry
        {"localhost", ReferenceFault::None},
        {std::string(64, 'a'), ReferenceFault::None}, // an image id
        {digest, ReferenceFault::None},
        {"example.com/" + std::string(255, 'a'), ReferenceFault::None},

        // Refused, each with its reason.
        {":justtag", ReferenceFault::Empty},
        {"@" + digest, ReferenceFault::Empty},
        {"repo@sha256:" + std::string(34, 'f'), ReferenceFault::Digest},
        {"validname@invaliddigest:" + std::string(64, 'f'), ReferenceFault::Digest},
        {"repo@sha256:" + std::string(64, 'F'), ReferenceFault::Digest},
        {"Uppercase:tag", ReferenceFault::Capitals, "Uppercase"},
        {"test:5000/Uppercase/lowercase:tag", ReferenceFault::Capitals, "Uppercase/lowercase"},
        {"docker.io/docker/Docker", ReferenceFault::Capitals},
        {"domain/" + std::string(256, 'a'), ReferenceFault::TooLong},
        {std::string(250, 'a'), ReferenceFault::TooLong}, // docker's path is library/NAME
        {"aa/asdf$$^/aa", ReferenceFault::Character, "$"},
        {"[fe80::1%eth0]:5000/repo", ReferenceFault::Character, "%"},
        {"[2001:db8::1]:5000", ReferenceFault::Colon},
        {"a:b:c", ReferenceFault::Colon},
        {"-docker", ReferenceFault::Separators},
        {"docker///docker", ReferenceFault::Separators},
        {"foo..bar", ReferenceFault::Separators},
        {"foo___bar", ReferenceFault::Separators},
        {"repo/", ReferenceFault::Separators},
        {"bad_hostname.com:8080/myapp:tag", ReferenceFault::Domain, "bad_hostname.com:8080"},
        {"host:abc/app", ReferenceFault::Domain, "host:abc"},
        {"nginx:-x", ReferenceFault::Tag, "-x"},
        {"nginx:" + std::string(129, 'a'), ReferenceFault::Tag},
        {"https://github.com/docker/docker", ReferenceFault::Scheme, "https://"},
        {"nginx:", ReferenceFault::TrailingColon},
        {"nginx:@" + digest, ReferenceFault::TrailingColon},
        {"my image", ReferenceFault::Blank},
        {"nginx\t", ReferenceFault::Blank},
        {"nginx\xC2\xA0", ReferenceFault::Blank}, // a no-break space
        {"caf\xC3\xA9", ReferenceFault::Character, "\xC3\xA9"},
        {"a\x01"
         "b",
         ReferenceFault::Character, "U+0001"},
    };
    for (const Case& c : cases) {
        expect_checks(c);
    }
}

// Variables, substitutions and placeholders stand for a value the grammar accepts, as
// the compose file writes them: "$$" is a '$' of the image itself.
TEST(ImageReference, HolesAreNotFaults)
{
    // Only a closed hole excuses what is in it: "<YOUR IMAGE>" passes with its blank, but the '<'
    // in "a < b" never closes, so the blank counts. Nested braces have to be matched, or
    // "${TAG:-${DEFAULT}}" would end at the first '}' and leave a stray one behind.
    const Case cases[] = {
        {"${REGISTRY}/app:${TAG:-latest}", ReferenceFault::None},
        {"${REGISTRY:-ghcr.io}/$OWNER/app:$TAG", ReferenceFault::None},
        {"${HOST}:5000/app", ReferenceFault::None},
        {"<image>:<tag>", ReferenceFault::None},
        {"<YOUR IMAGE>", ReferenceFault::None},
        {"registry/</path/to/app>", ReferenceFault::None},
        {"app@${DIGEST}", ReferenceFault::None},
        {"app@sha256:${DIGEST}", ReferenceFault::None},
        {"%REGISTRY%/app:%TAG%", ReferenceFault::None},
        {"$(cat image.txt)", ReferenceFault::None},
        {"`cat image.txt`:latest", ReferenceFault::None},
        {"${TAG:-${DEFAULT}}", ReferenceFault::None},
        {"$REGISTRY/Owner/app", ReferenceFault::Capitals}, // the rest is still checked
        {"app:$$TAG", ReferenceFault::Character, "$"},
        {"app:${TAG}:", ReferenceFault::TrailingColon},
        {"a < b", ReferenceFault::Blank},
    };
    for (const Case& c : cases) {
        expect_checks(c);
    }
}

// The notice names the reason, and the image as meant where one edit mends it.
TEST(ImageReference, NoticeSaysWhatIsMeant)
{
    // An accepted image gives an empty notice, not a sentence saying that all is well.
    EXPECT_EQ(conversion::refused_image_notice("nginx", "nginx"), "");
    // The suggestion lowers only the literal part of the name: MyApp becomes myapp, while
    // ${REGISTRY} and ${TAG} keep their capitals, since the case of a variable's name matters.
    EXPECT_EQ(conversion::refused_image_notice("${REGISTRY}/MyApp:${TAG}", "${REGISTRY}/MyApp:${TAG}"),
              "Docker не приема образа „${REGISTRY}/MyApp:${TAG}“ (invalid reference format): в името на "
              "хранилището (repository) има главни букви, а Docker приема само малки. Вероятно е "
              "„${REGISTRY}/myapp:${TAG}“.");
    // This image has a scheme and a capital in Owner, yet the notice speaks of the scheme alone
    // and suggests no other spelling.
    EXPECT_EQ(conversion::refused_image_notice("https://ghcr.io/Owner/app", "https://ghcr.io/Owner/app"),
              "Docker не приема образа „https://ghcr.io/Owner/app“ (invalid reference format): започва с "
              "„https://“, а образът се пише без схема.");
    // With 300 letters and a '!' the image is 301 characters long, well past the 200 that the
    // notice quotes.
    const std::string long_image = std::string(300, 'a') + "!";
    const std::string notice = conversion::refused_image_notice(long_image, long_image);
    // The opening quotation mark in the searched text fixes where the quote starts, so exactly 200
    // letters must stand between it and the ellipsis; 199 or 201 would not match.
    EXPECT_NE(notice.find("„" + std::string(200, 'a') + "…“"), std::string::npos) << notice;
}

// A long image is checked in one pass: holes that never close, and many that do.
TEST(ImageReference, LongImagesAreRead)
{
    // The first five pieces open a hole that the next copies do not close in the usual way or at
    // all, the others give many closed holes, path parts or colons. If each of the 100000 "${"
    // were searched to the end of the text, that would take about 10 billion steps. No time is
    // measured here, so such a change shows only as a very slow run.
    for (const std::string_view piece : {"${", "$(", "<a", "%a", "`", "<a>", "${A}", "a/", "a:"}) {
        std::string image;
        for (int i = 0; i < 100000; ++i) {
            image += piece;
        }
        // The trace names the piece, because the image itself can be 400000 bytes long.
        SCOPED_TRACE(std::string(piece));
        // Which fault is found does not matter here, so the result is thrown away on purpose.
        EXPECT_NO_THROW((void)conversion::check_image_reference(image));
    }
}

} // namespace
