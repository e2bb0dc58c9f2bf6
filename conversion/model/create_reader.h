#pragma once

#include "model/container.h"
#include "model/text_keeper.h"
#include "reading/word.h"

#include <string>

namespace conversion {

// docker network create NAME / docker volume create NAME, word by word. Each option goes
// where its row of the create options' table (create_reader.cpp) says; one without a row
// is named in the declaration's comment.
class CreateReader
{
public:
    explicit CreateReader(TextKeeper& texts) : texts_(texts) {}

    void read(const Word& word);
    [[nodiscard]] const Created& created() const noexcept { return created_; }

private:
    void take(std::string_view option, const Word& value);
    void flag(std::string_view option);

    TextKeeper& texts_;
    std::string pending_; // an option whose value is the next word
    Created created_;
};

} // namespace conversion
