// The window's two text actions next to their floors, offscreen:
//  - convert_to_compose on a 1 MB command, against setting its two results (computed
//    beforehand) into the two result fields;
//  - paste_input of a 1 MB clipboard text, against setting that text into the input field.
// Every timed step runs until the fields hold their text and the events it posted have
// been handled; the fields are emptied, with their undo history, outside the clock.

#include "command_text.h"
#include "converter.h"
#include "docker_compose_converter.h"
#include "white_space.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t command_bytes = std::size_t{1} << 20;

const std::string& command()
{
    static const std::string text = bench::realistic_command(command_bytes, bench::Values::Distinct);
    return text;
}

// The window as main() makes it, shown.
struct Window
{
    Window() : converter(&window)
    {
        window.show();
        QApplication::processEvents();
    }

    QPlainTextEdit* field(const char* name) const
    {
        auto* found = window.findChild<QPlainTextEdit*>(QString::fromLatin1(name));
        Q_ASSERT(found != nullptr);
        return found;
    }

    QWidget window;
    DockerComposeConverter converter;
};

void empty_field(QPlainTextEdit* field)
{
    field->clear();
    field->document()->clearUndoRedoStacks();
}

// Times step() plus the handling of what it posted; prepare() runs before, off the clock.
void run_timed(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& step)
{
    for (auto _ : state) {
        prepare();
        QApplication::processEvents();
        const auto start = Clock::now();
        step();
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(command_bytes));
}

void convert_to_compose(benchmark::State& state)
{
    Window w;
    QPlainTextEdit* output = w.field("output_text");
    QPlainTextEdit* instructions = w.field("instructions_text");
    w.field("input_text")->setPlainText(QString::fromStdString(command()));
    run_timed(
        state,
        [&] {
            empty_field(output);
            empty_field(instructions);
        },
        [&] { w.converter.convert_to_compose(); });
    if (output->document()->isEmpty() || instructions->document()->isEmpty()) {
        state.SkipWithError("the conversion left a result field empty");
    }
}

void set_results(benchmark::State& state)
{
    Window w;
    QPlainTextEdit* output = w.field("output_text");
    QPlainTextEdit* instructions = w.field("instructions_text");
    const std::string compose = conversion::parse_docker_run(std::string(conversion::trim_white_space(command())));
    const QString compose_text = QString::fromStdString(compose);
    const QString instructions_text = QString::fromStdString(conversion::generate_instructions(compose));
    run_timed(
        state,
        [&] {
            empty_field(output);
            empty_field(instructions);
        },
        [&] {
            output->setPlainText(compose_text);
            instructions->setPlainText(instructions_text);
        });
}

void paste_input(benchmark::State& state)
{
    Window w;
    QPlainTextEdit* input = w.field("input_text");
    QGuiApplication::clipboard()->setText(QString::fromStdString(command()));
    run_timed(
        state, [&] { empty_field(input); }, [&] { w.converter.paste_input(); });
    if (input->document()->characterCount() < static_cast<int>(command_bytes)) {
        state.SkipWithError("the paste left the input short");
    }
}

void set_input(benchmark::State& state)
{
    Window w;
    QPlainTextEdit* input = w.field("input_text");
    const QString text = QString::fromStdString(command());
    run_timed(
        state, [&] { empty_field(input); }, [&] { input->setPlainText(text); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("window/convert_to_compose/1MB", convert_to_compose)->UseManualTime()->Unit(unit);
    benchmark::RegisterBenchmark("window/floor_set_results/1MB", set_results)->UseManualTime()->Unit(unit);
    benchmark::RegisterBenchmark("window/paste_input/1MB", paste_input)->UseManualTime()->Unit(unit);
    benchmark::RegisterBenchmark("window/floor_set_input/1MB", set_input)->UseManualTime()->Unit(unit);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
