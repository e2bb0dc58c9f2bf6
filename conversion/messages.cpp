/*
 * Words the notices in Bulgarian and returns them as new strings. Small helpers make the
 * fragments: one joins names up to a limit, one shortens an image, one turns a fault into a
 * clause. The sentence functions set these between fixed words and add the punctuation. Nothing is
 * kept between calls, so they may come in any order.
 */
#include "messages.h"

#include "model/image_reference.h"
#include "reading/wrong_paste.h"
#include "white_space.h"

namespace conversion::messages {

namespace {

// A notice shows at most this many bytes of an image.
constexpr std::size_t longest_shown = 200;

// Gives a clause without a capital or a full stop, because refused_image sets it after a colon and
// closes the sentence itself. detail is read for Scheme, Character and Domain only. None leaves
// the switch and gives an empty string.
std::string reason(const ReferenceCheck& found)
{
    switch (found.fault) {
    case ReferenceFault::None:
        break;
    case ReferenceFault::Empty:
        return "няма име преди „:“ или „@“";
    case ReferenceFault::Blank:
        return "в него има интервал";
    case ReferenceFault::Scheme:
        return "започва с „" + found.detail + "“, а образът се пише без схема";
    case ReferenceFault::Capitals:
        return "в името на хранилището (repository) има главни букви, а Docker приема само малки";
    case ReferenceFault::TrailingColon:
        return "след „:“ няма етикет (tag)";
    case ReferenceFault::Character:
        // A detail such as U+00A0 stands bare, while one such as ! goes in quotation marks. The
        // parentheses give both branches the rest of the sentence: + binds tighter than ?:, so
        // without them only the second would get it.
        return (found.detail.starts_with("U+") ? "знакът " + found.detail : "знакът „" + found.detail + "“") +
               " не може да стои в име на образ";
    case ReferenceFault::Colon:
        return "„:“ стои само пред етикета (tag) или пред порта на регистъра";
    case ReferenceFault::Separators:
        return "„.“, „_“, „-“ и „/“ стоят само между букви или цифри";
    case ReferenceFault::Domain:
        return "„" + found.detail + "“ не е адрес на регистър (име или IP адрес, по желание с „:“ и порт от цифри)";
    case ReferenceFault::Tag:
        return "етикетът (tag) е от букви, цифри, „_“, „.“ и „-“, до 128 знака, и не започва с „.“ или „-“";
    case ReferenceFault::Digest:
        return "след „@“ стои отпечатък (digest) като sha256: и 64 шестнадесетични цифри с малки букви";
    case ReferenceFault::TooLong:
        return "името е по-дълго от 255 знака";
    }
    return {};
}

// At most longest_shown bytes of the image, cut between characters, on one line.
std::string shown(std::string_view image)
{
    if (image.size() <= longest_shown) {
        return on_one_line(image);
    }
    std::size_t cut = longest_shown;
    // image[cut] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx),
    // cutting there would split a character, so the cut moves back to that character's first byte.
    // A two-byte character at 199 and 200 gives cut 199 and is dropped whole. The index is in
    // range because the image is longer than 200 bytes here.
    while (cut > 0 && (static_cast<unsigned char>(image[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return on_one_line(image.substr(0, cut)) + "…";
}

} // namespace

std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < most_named; ++i) {
        text.append(i == 0 ? "" : ", ").append(on_one_line(items[i]));
    }
    // Counts from the full length of items: 23 of them give 20 names and „и още 3“.
    if (items.size() > most_named) {
        text.append(" и още ").append(std::to_string(items.size() - most_named));
    }
    return text;
}

std::string option_written(std::string_view written, std::size_t count)
{
    std::string text(written);
    // A count of 0 or 1 leaves the option as written; 3 adds (3).
    if (count > 1) {
        text.append(" (").append(std::to_string(count)).append(")");
    }
    return text;
}

std::string left_out_of_ordinary_file(const std::vector<std::string>& names)
{
    return "Не са пренесени: " + listed(names) + ".";
}

std::string later_runs(std::size_t count)
{
    if (count == 1) {
        return "Текстът съдържа още 1 команда docker run, която не е пренесена.";
    }
    return "Текстът съдържа още " + std::to_string(count) + " команди docker run, които не са пренесени.";
}

std::string no_compose_key(std::string_view service, const std::vector<std::string>& items)
{
    return "Не са пренесени в услугата „" + std::string(service) +
           "“, защото Compose няма такава настройка: " + listed(items) + ".";
}

std::string passed_over(const std::vector<std::string>& commands)
{
    return "Пропуснати команди, които не описват контейнер: " + listed(commands) + ".";
}

std::string computed_by_shell(const std::vector<std::string>& values)
{
    return "Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: " + listed(values) + ".";
}

std::string fill_in(const std::vector<std::string>& placeholders)
{
    return "Попълнете във файла: " + listed(placeholders) + ".";
}

std::string variable(std::string_view name, const std::optional<std::string>& default_value)
{
    std::string shown = "${" + std::string(name) + "}";
    // Tests whether there is a default, not whether it has text: an empty one is still shown, as
    // empty quotation marks.
    if (default_value) {
        shown.append(" (по подразбиране: „").append(on_one_line(*default_value)).append("“)");
    }
    return shown;
}

std::string compose_fills(const std::vector<std::string>& variables)
{
    return "Compose попълва от средата или от файл .env до docker-compose.yml: " + listed(variables) + ".";
}

std::string network_must_exist(std::string_view network)
{
    const std::string shown = on_one_line(network);
    // Ends in the command itself, without a full stop that could be copied as part of the
    // network's name.
    return "Мрежата „" + shown + "“ трябва да съществува, преди да стартирате: docker network create " + shown;
}

std::string env_files_must_exist(const std::vector<std::string>& files)
{
    return "Файловете с променливи на средата трябва да съществуват (относителен път е спрямо папката на "
           "docker-compose.yml): " +
           listed(files) + ".";
}

std::string relative_paths(const std::vector<std::string>& sources)
{
    // Only the sources the notice names are quoted: a command may give a million of them.
    std::vector<std::string> quoted;
    for (std::size_t i = 0; i < sources.size() && i < most_named; ++i) {
        quoted.push_back("„" + sources[i] + "“");
    }
    // Pads with empty strings up to the real count, so that listed still works out how many are
    // left: 25 sources give 20 quoted, 5 empty and „и още 5“. The loop above and listed must keep
    // the same limit, or the empty strings would be printed.
    quoted.resize(sources.size());
    return "Относителните пътища са спрямо папката на docker-compose.yml: " + listed(quoted) + ".";
}

std::string wrong_paste(const WrongPaste& paste)
{
    constexpr std::string_view paste_run = "Поставете командата docker run, която стартира същия образ.";
    switch (paste.kind) {
    case PasteKind::WebAddress:
        return "Текстът е уеб адрес, а не команда docker run. Отворете страницата и поставете командата docker run "
               "от нея.";
    case PasteKind::ComposeFile:
        return "Текстът вече е файл Compose и не се конвертира: запазете го като docker-compose.yml и го стартирайте с "
               "docker-compose up -d.";
    case PasteKind::KubernetesFile:
        return "Текстът е файл на Kubernetes, а не команда docker run. " + std::string(paste_run);
    case PasteKind::Dockerfile:
        return "Текстът е Dockerfile, а не команда docker run: от него се прави образ с docker build. Поставете "
               "командата docker run, която стартира този образ.";
    case PasteKind::OtherTool:
        return "Текстът е команда „" + paste.command + "“ на друга програма, а не docker run. " +
               std::string(paste_run);
    }
    return {};
}

// found must hold a fault: with None the reason would be empty and nothing would stand between the
// colon and the full stop. An empty mend means there is no suggestion to add.
std::string refused_image(std::string_view as_typed, const ReferenceCheck& found, std::string_view mend)
{
    std::string notice =
        "Docker не приема образа „" + shown(as_typed) + "“ (invalid reference format): " + reason(found) + ".";
    if (!mend.empty()) {
        notice.append(" Вероятно е „").append(shown(mend)).append("“.");
    }
    return notice;
}

} // namespace conversion::messages
