// The window's two text actions next to their floors, offscreen, each floor timed right
// before the action on every iteration:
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

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times floor_step() and then step(), each with the handling of what it posted, on every
// iteration; prepare() runs before each, off the clock. The floor is timed in the same
// instant as the step it is compared with, so this machine's changes of speed (up to two
// times over minutes) fall on both alike. Counters (per repetition): floor_seconds, the
// floor's time per iteration, and times_floor, the step's time over the floor's.
void run_next_to_floor(benchmark::State& state, const std::function<void()>& prepare,
                       const std::function<void()>& floor_step, const std::function<void()>& step)
{
    double floor_seconds = 0;
    double step_seconds = 0;
    const auto timed = [&](const std::function<void()>& action) {
        prepare();
        QApplication::processEvents();
        const auto start = Clock::now();
        action();
        QApplication::processEvents();
        return seconds_since(start);
    };
    for (auto _ : state) {
        floor_seconds += timed(floor_step);
        const double seconds = timed(step);
        step_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(command_bytes));
    state.counters["floor_seconds"] = benchmark::Counter(floor_seconds, benchmark::Counter::kAvgIterations);
    state.counters["times_floor"] = floor_seconds > 0 ? step_seconds / floor_seconds : 0;
}

// convert_to_compose, next to setting its two results (computed beforehand) into the two
// result fields.
void convert_to_compose(benchmark::State& state)
{
    Window w;
    QPlainTextEdit* output = w.field("output_text");
    QPlainTextEdit* instructions = w.field("instructions_text");
    w.field("input_text")->setPlainText(QString::fromStdString(command()));
    const std::string compose = conversion::parse_docker_run(std::string(conversion::trim_white_space(command())));
    const QString compose_text = QString::fromStdString(compose);
    const QString instructions_text = QString::fromStdString(conversion::generate_instructions(compose));
    run_next_to_floor(
        state,
        [&] {
            empty_field(output);
            empty_field(instructions);
        },
        [&] {
            output->setPlainText(compose_text);
            instructions->setPlainText(instructions_text);
        },
        [&] { w.converter.convert_to_compose(); });
    if (output->toPlainText() != compose_text || instructions->document()->isEmpty()) {
        state.SkipWithError("the conversion left a result field without its text");
    }
}

// paste_input of a 1 MB clipboard text, next to setting that text into the input field.
void paste_input(benchmark::State& state)
{
    Window w;
    QPlainTextEdit* input = w.field("input_text");
    const QString text = QString::fromStdString(command());
    QGuiApplication::clipboard()->setText(text);
    run_next_to_floor(
        state, [&] { empty_field(input); }, [&] { input->setPlainText(text); }, [&] { w.converter.paste_input(); });
    if (input->document()->characterCount() < static_cast<int>(command_bytes)) {
        state.SkipWithError("the paste left the input short");
    }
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
    benchmark::RegisterBenchmark("window/paste_input/1MB", paste_input)->UseManualTime()->Unit(unit);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
