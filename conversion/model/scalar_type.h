#pragma once

namespace conversion {

// What Compose reads a value as, and so how the file must write it.
enum class ScalarType : unsigned char {
    Text,          // must read back as text
    TextOrInteger, // a plain decimal integer may stay a number (ports, log option values)
    Integer,       // a signed decimal integer stays a number (keys Compose reads as integers)
    Number,        // an integer or a decimal fraction stays a number (cpus: 1.5)
};

} // namespace conversion
