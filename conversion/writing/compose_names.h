#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace conversion {

// The Compose project name for an image reference: the part before the first ':',
// lowercased, with every character Compose does not allow in a project name replaced by
// '-', and leading '-' and '_' removed. May be empty; never throws.
std::string generate_project_name(std::string_view image);

// The service name for an image reference: the part before the first ':', with every
// character outside A-Z a-z 0-9 . _ - replaced by '-'. Empty only when that part is.
std::string generate_service_name(std::string_view image);

// A name Compose accepts as a key of services, networks, volumes or secrets
// ([a-zA-Z0-9._-]+), made from any text: every other character becomes '-'.
std::string compose_key_from(std::string_view text);

// Names given out once each: a name already given takes the first free suffix -2, -3, ...
class UniqueNames
{
public:
    std::string claim(const std::string& name);

private:
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, int> next_suffix_; // by the name a suffix is added to
};

} // namespace conversion
