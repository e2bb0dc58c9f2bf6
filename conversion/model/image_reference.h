#pragma once

#include <string>
#include <string_view>

namespace conversion {

// What docker's client finds wrong with an image reference. Its grammar is that of the
// reference package docker parses images with (github.com/distribution/reference):
//
//   reference  := name [ ":" tag ] [ "@" digest ]
//   name       := [ domain [ ":" port ] "/" ] path-component { "/" path-component }
//   path-component := [a-z0-9]+ { ( "." | "_" | "__" | "-"+ ) [a-z0-9]+ }
//   domain     := component { "." component } | "[" IPv6 "]",
//                 component := [a-zA-Z0-9] | [a-zA-Z0-9][a-zA-Z0-9-]*[a-zA-Z0-9]
//   tag        := [A-Za-z0-9_][A-Za-z0-9_.-]{0,127}
//   digest     := algorithm ":" hex, such as sha256: and 64 lower-case hex digits
//
// and what docker does with a short name before it parses it: "nginx" is
// docker.io/library/nginx, and the first part of a name is its registry only when it is
// localhost, holds a '.' or ':', or has capitals. The path must be lower case. A bare
// image id (64 hex digits, or sha256:...) is a reference too.
enum class ReferenceFault {
    None,
    Empty,         // no name before the tag or digest: :latest
    Blank,         // white space anywhere: "my image"
    Scheme,        // a web address's scheme: https://ghcr.io/owner/app
    Capitals,      // capitals in the repository path: Nginx, ghcr.io/Owner/app
    TrailingColon, // a ':' with no tag after it: nginx:
    Character,     // a character no reference holds: $, !, é
    Colon,         // a ':' that is neither the tag's nor the registry's port: a:b:c
    Separators,    // '.', '_', '-' or '/' not between letters or digits: a//b, x/, foo..bar
    Domain,        // a registry address docker does not accept: host:abc/app
    Tag,           // a tag of other characters, or longer than 128: nginx:-x
    Digest,        // a digest that is not algorithm:hex of the right length
    TooLong,       // a repository path longer than 255 characters
};

struct ReferenceCheck
{
    ReferenceFault fault = ReferenceFault::None;
    std::string detail; // the scheme, the character, the tag or the registry at fault
};

// The fault docker's grammar finds in an image, as the compose file writes it (compose
// form: "$$" is a '$', "${NAME}" a variable). A variable ($TAG, ${TAG:-x}, %TAG%), a
// command substitution and a <placeholder> stand for a value the grammar accepts.
ReferenceCheck check_image_reference(std::string_view image);

// The notice for an image docker refuses, naming the grammar's reason: `image` in its
// compose form, shown `as_typed`, and as it was probably meant where one edit mends it
// plainly. Empty for an image docker accepts.
std::string refused_image_notice(std::string_view image, std::string_view as_typed);

} // namespace conversion
