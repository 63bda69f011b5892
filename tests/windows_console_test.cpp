// The Windows programs under wine on a pseudo-terminal, which wine turns
// into a console, with standard output on it or to a file: the key wait
// is the platform's own console read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "console_fixtures.h"
#include "dialogue_cases.h"
#include "programs.h"

namespace {

using namespace std::chrono_literals;
using child::in;

std::string contents(std::FILE* file) {
    std::string text;
    char bytes[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fileno(file), bytes, sizeof bytes, at);
        if (got <= 0) return text;
        text.append(bytes, std::size_t(got));
        at += got;
    }
}

// With its output to a file or a pipe, nobody reads the result on
// screen: the program ends as soon as it has written it, without a key.
TEST(WindowsConsole, DoesNotWaitWithOutputToAFileOrAPipe) {
    struct {
        const cases::program_texts* texts;
        const char* typed;  // Enter is a carriage return on a raw terminal
        bool rejected;
        bool to_a_pipe;
    } const runs[] = {
        {&cases::multiplication, "2/3\r3/4\r", false, false},
        {&cases::division, "1/0\r", true, false},
        {&cases::division, "2/3\r3/4\r", false, true},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.texts->program) + (run.to_a_pipe ? " | " : " > "));
        std::FILE* output = std::tmpfile();
        ASSERT_NE(output, nullptr);
        int pipe_ends[2];
        ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
        child::on_terminal program(programs::command(*run.texts), {},
                                   {.out = run.to_a_pipe ? pipe_ends[1] : fileno(output)});
        close(pipe_ends[1]);
        // Wine's console switches the terminal to raw mode itself; what is
        // typed before that is lost.
        ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
        program.send(run.typed);
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        std::string written = contents(output);
        char bytes[4096];
        for (ssize_t got; run.to_a_pipe && (got = read(pipe_ends[0], bytes, sizeof bytes)) > 0;)
            written.append(bytes, std::size_t(got));
        const auto& last = run.rejected ? run.texts->invalid : run.texts->farewell;
        EXPECT_TRUE(written.ends_with(programs::as_written(last))) << written;
        close(pipe_ends[0]);
        std::fclose(output);
    }
}

// What wine's console shows on the terminal, without its escape sequences
// (it draws character by character, moving and hiding the cursor between).
std::string visible(const std::string& drawn) {
    std::string shown;
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        if (drawn[at] != '\x1b') {
            shown += drawn[at];
            continue;
        }
        if (at + 1 < drawn.size() && drawn[at + 1] == '[') ++at;
        while (at + 1 < drawn.size() && !std::isalpha(static_cast<unsigned char>(drawn[at + 1]))) ++at;
        ++at;  // the final letter
    }
    return shown;
}

bool screen_shows(child::on_terminal& program, const std::string& text,
                  child::clock::time_point deadline) {
    while (visible(program.output()).find(text) == std::string::npos) {
        if (child::clock::now() >= deadline) return false;
        program.read_until("\x1b", in(50ms), program.output().size());
    }
    return true;
}

// Wine's drive Z: is the root of the file system.
std::string windows_path(std::string unix_path) {
    for (char& c : unix_path)
        if (c == '/') c = '\\';
    return "Z:" + unix_path;
}

// Where a typed key goes is seen on the screen, with cmd as the one who
// reads the console after the program: a batch file in a folder of its
// own, which cmd runs on a terminal the test owns.
class batch_file {
public:
    // Each line of the file; the program is where a line says "%program%".
    batch_file(const cases::program_texts& texts, const std::vector<std::string>& lines) {
        std::string folder = programs::setting("TMPDIR", "/tmp") + "/batch-XXXXXX";
        if (!mkdtemp(folder.data())) return;
        folder_ = folder;
        const auto words = programs::command(texts);
        launcher_.assign(words.begin(), words.end() - 1);
        std::string program(1, '"');
        program += windows_path(words.back());
        program += '"';
        std::ofstream file(path());
        file << "@echo off\r\n";
        for (std::string line : lines) {
            if (const auto at = line.find("%program%"); at != std::string::npos)
                line.replace(at, 9, program);
            file << line << "\r\n";
        }
    }
    ~batch_file() {
        if (folder_.empty()) return;
        std::remove(path().c_str());
        rmdir(folder_.c_str());
    }

    bool made() const { return !folder_.empty(); }
    std::vector<std::string> command() const {
        auto words = launcher_;
        words.insert(words.end(), {"cmd", "/c", windows_path(path())});
        return words;
    }

private:
    std::string path() const { return folder_ + "/run.bat"; }

    std::string folder_;
    std::vector<std::string> launcher_;
};

// NUL is a character device, as the console is, and wine gives a
// descriptor of /dev/null the same type; neither shows the result, so
// the program ends without a key.
TEST(WindowsConsole, DoesNotWaitWithOutputToNul) {
    batch_file to_nul(cases::multiplication, {"%program% > NUL", "echo ended"});
    ASSERT_TRUE(to_nul.made());
    const int dev_null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(dev_null, 0);
    struct {
        const char* what;
        std::vector<std::string> command;
        child::streams instead;
    } const runs[] = {
        {"cmd's > NUL", to_nul.command(), {}},
        {"> /dev/null", programs::command(cases::multiplication), {.out = dev_null}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        child::on_terminal program(run.command, {}, run.instead);
        ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
        program.send("2/3\r3/4\r");
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "waited for a key";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
    }
    close(dev_null);
}

// A batch file that runs the program, then has cmd read a line and show
// it in brackets. The screen says "ended" once the program has.
std::vector<std::string> then_cmd_reads_a_line() {
    return {"%program%", "echo ended", "set /p line=", "echo [%line%]"};
}

// Answers the two prompts. The wait drops what is in the console's input
// buffer when it starts, a little after the last text is on screen;
// nothing shows when it has, so the key comes a while later.
void answer_the_prompts(child::on_terminal& program) {
    ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
    program.send("2/3\r3/4\r");
    ASSERT_TRUE(screen_shows(program, "<--------------------<", in(30s))) << program.output();
    std::this_thread::sleep_for(500ms);
}

// A paste that ends the wait comes as a burst: the key and all that comes
// with it are the wait's, and none of it reaches cmd, which gets the line
// typed after the program has ended, whole.
TEST(WindowsConsole, DropsAPasteThatEndsTheWait) {
    std::string four_kilobytes = "z";
    while (four_kilobytes.size() < 4096) four_kilobytes += "echo PASTED & ";
    four_kilobytes += "\r";
    struct {
        const char* what;
        std::string pasted;
    } const runs[] = {
        {"a key and a line", "zecho PASTED\r"},
        {"an arrow, two codes, and a line", "\x1b[Aecho PASTED\r"},
        {"4 KB", four_kilobytes},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        batch_file script(cases::multiplication, then_cmd_reads_a_line());
        ASSERT_TRUE(script.made());
        child::on_terminal program(script.command());
        answer_the_prompts(program);
        const std::size_t before_paste = program.output().size();
        program.send(run.pasted);
        ASSERT_TRUE(screen_shows(program, "ended", in(30s))) << program.output();
        program.send("typed\r");
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << visible(program.output().substr(before_paste));
        const std::string shown = visible(program.output().substr(before_paste));
        EXPECT_NE(shown.find("[typed]"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("PASTED"), std::string::npos) << shown;
    }
}

// One key ends the wait; a line typed right after it, as fast as a person
// types, is cmd's, every key of it.
TEST(WindowsConsole, LeavesWhatIsTypedAfterTheKeyToCmd) {
    for (const auto pace : {40ms, 80ms, 120ms}) {
        SCOPED_TRACE(testing::PrintToString(pace.count()) + " ms a key");
        batch_file script(cases::multiplication, then_cmd_reads_a_line());
        ASSERT_TRUE(script.made());
        child::on_terminal program(script.command());
        answer_the_prompts(program);
        const std::size_t before_key = program.output().size();
        for (const char key : std::string("ztyped\r")) {
            program.send(std::string(1, key));
            std::this_thread::sleep_for(pace);
        }
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << visible(program.output().substr(before_key));
        const std::string shown = visible(program.output().substr(before_key));
        EXPECT_NE(shown.find("[typed]"), std::string::npos) << shown;
    }
}

// With the console as its output, keys typed ahead, a whole empty line
// among them, do not end the wait; one fresh key does, unechoed, and the
// program ends its last line, so that the prompt after it starts a line
// of its own.
TEST(WindowsConsole, WaitsForOneKeyWithOutputOnTheConsole) {
    struct {
        const cases::program_texts* texts;
        const char* typed;
        const char* last_shown;  // the end of the last text, as drawn
    } const runs[] = {
        {&cases::division, "2/3\r3/4\r", "<--------------------<"},
        {&cases::multiplication, "2/3\r3/4\r\r", "<--------------------<"},
        {&cases::division, "1/0\r\r", "!"},  // wine draws a space as a cursor move
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.texts->program) + " " + testing::PrintToString(run.typed));
        child::on_terminal program(programs::command(*run.texts));
        ASSERT_TRUE(program.wait_for_flags(0, ICANON, in(30s)));
        program.send(run.typed);
        ASSERT_TRUE(screen_shows(program, run.last_shown, in(30s))) << program.output();
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(program.running()) << "did not wait for a key";
        const std::size_t before_key = program.output().size();
        program.send("z");
        const auto end = program.wait(in(30s));
        ASSERT_TRUE(end) << "one key did not end the wait";
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->exit_status, 0);
        const std::string after_key = visible(program.output().substr(before_key));
        EXPECT_EQ(after_key.find('z'), std::string::npos) << "the key was echoed";
        EXPECT_NE(program.output().find('\n', before_key), std::string::npos)
            << testing::PrintToString(program.output().substr(before_key));
    }
}

// After the key, a stream of console events with no pause, one every
// 5 ms for 3 s, written into the program's console by a helper beside it:
// held keys are swallowed for a second and no longer, and mouse or focus
// events do not keep the program at all.
TEST(WindowsConsole, EndsSoonAfterTheKeyWhateverEventsFollow) {
    const std::string helper = programs::setting("FRACTION_CONSOLE_EVENTS", "");
    ASSERT_FALSE(helper.empty()) << "FRACTION_CONSOLE_EVENTS names no helper";
    struct {
        const char* kind;
        std::chrono::milliseconds at_least, under;  // from the key to "ended"
    } const runs[] = {
        {"key", 900ms, 2000ms},
        {"mouse", 0ms, 700ms},
        {"focus", 0ms, 700ms},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.kind);
        const console::scratch files;
        const std::string trigger = files.folder + "/go";
        batch_file with_helper(cases::multiplication,
                               {"start /b \"\" \"" + windows_path(helper) + "\" \"" +
                                    windows_path(trigger) + "\" " + run.kind,
                                "%program%", "echo ended"});
        ASSERT_TRUE(with_helper.made());
        child::on_terminal program(with_helper.command());
        answer_the_prompts(program);
        const std::size_t before_key = program.output().size();
        std::ofstream(trigger).put('\n');
        const auto key = child::clock::now();
        const bool ended = screen_shows(program, "ended", in(30s));
        const auto kept_for = child::clock::now() - key;
        std::remove(trigger.c_str());
        ASSERT_TRUE(ended) << visible(program.output().substr(before_key));
        EXPECT_GE(kept_for, run.at_least) << "the keys' burst was not swallowed";
        EXPECT_LT(kept_for, run.under) << "the events kept the program";
    }
}

}  // namespace
