#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace conversion {

// A variable the file leaves for Compose to fill in, with its default where it gives one.
struct ComposeVariable
{
    std::string name;
    std::optional<std::string> default_value;
};

// What the keys and values the writer writes ask the user to fill in: each <placeholder>
// and each ${NAME} (or $NAME) of Compose's interpolation, once each, in the order the
// file holds them. The writer gives it every key and value as it writes them, before
// YAML quotes them; the file's comments are not among them.
class WrittenValues
{
public:
    void scan(std::string_view text);

    [[nodiscard]] const std::vector<std::string>& placeholders() const noexcept { return placeholders_; }
    [[nodiscard]] const std::vector<ComposeVariable>& variables() const noexcept { return variables_; }

private:
    void scan_placeholders(std::string_view text);
    void scan_variables(std::string_view text);

    std::vector<std::string> placeholders_;
    std::unordered_set<std::string> placeholders_seen_;
    std::vector<ComposeVariable> variables_;
    std::unordered_set<std::string> variables_seen_;
};

} // namespace conversion
