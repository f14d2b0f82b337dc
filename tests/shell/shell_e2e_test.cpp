// The real program end to end, on a private virtual display with SDL's disk
// audio driver, driven by xdotool: its lines, frames, keys, exit statuses
// and the sound it played.
#include "support/png_fixture.h"
#include "support/program.h"
#include "support/support.h"

#include "base/system.h"
#include "snd.h"
#include "sys.h"

#include "usage_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <regex>

namespace {

const int frame_rate = 48000;

// A stretch of stereo frames, each packed into one 32-bit value for searching.
typedef std::vector<uint32_t> frames;

frames pack(const int16_t *samples, size_t count)
{
    frames packed(count);
    for (size_t i = 0; i < count; i++)
        packed[i] = (uint16_t)samples[2 * i] | (uint32_t)(uint16_t)samples[2 * i + 1] << 16;
    return packed;
}

// The music as the program decodes it.
const frames &music()
{
    static frames decoded;
    if (decoded.empty()) {
        snd_load("data/music.wv");
        decoded = pack(snd_music_samples, (size_t)snd_sample_count);
    }
    return decoded;
}

frames recorded(const program_run &run)
{
    std::vector<int16_t> samples = program_audio(run);
    return pack(samples.data(), samples.size() / 2);
}

// Where in the recording the music's frames [first, first + count) stand, or -1.
long find_music(const frames &recording, size_t first, size_t count)
{
    const frames &m = music();
    auto found = std::search(recording.begin(), recording.end(), m.begin() + first,
                             m.begin() + first + count);
    return found == recording.end() ? -1 : (long)(found - recording.begin());
}

// Mean brightness of a screenshot, and how much it varies.
double brightness(const std::vector<uint8_t> &rgb)
{
    double sum = 0;
    for (uint8_t v : rgb)
        sum += v;
    return rgb.empty() ? 0 : sum / rgb.size();
}

double spread(const std::vector<uint8_t> &rgb)
{
    double mean = brightness(rgb), sum = 0;
    for (uint8_t v : rgb)
        sum += (v - mean) * (v - mean);
    return rgb.empty() ? 0 : std::sqrt(sum / rgb.size());
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// How far a screenshot is from title picture `which` (1 or 2) drawn as the
// title pass draws it: as wide as the window, square, centred vertically.
// The mean difference per colour channel over a grid of points.
double title_difference(const std::vector<uint8_t> &frame, int which)
{
    static gfx_image pictures[2];
    gfx_image &picture = pictures[which - 1];
    if (!picture.pixels && !gfx_load_png(&picture, which == 1 ? "data/tesmira-2012_1.png"
                                                              : "data/tesmira-2012_2.png"))
        return 1e9;
    double scale = picture.width / 1280.0;
    double top = (720 - picture.height / scale) / 2;
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, (int)top) + 8; y < std::min(720, 720 - (int)top) - 8; y += 7)
        for (int x = 8; x < 1272; x += 7) {
            const unsigned char *p =
                picture.pixels + ((size_t)((y - top) * scale) * picture.width + (size_t)(x * scale)) *
                                     picture.bytes_per_pixel;
            const uint8_t *q = &frame[((size_t)y * 1280 + x) * 3];
            for (int c = 0; c < 3; c++)
                sum += std::abs((int)p[c] - (int)q[c]);
            count += 3;
        }
    return sum / count;
}

// Takes screenshots until one passes the test (true) or the time is up
// (false); *last receives the last one.
bool wait_for_screen(const std::function<bool(const std::vector<uint8_t> &)> &test,
                     double timeout_s, std::vector<uint8_t> *last)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    do {
        *last = screenshot();
        if (last->size() == 1280u * 720 * 3 && test(*last))
            return true;
        sleep_seconds(0.25);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Waits until the program has played `seconds` of audio in all.
void wait_audio(const program_run &run, double seconds)
{
    while (program_audio_seconds(run) < seconds && program_running(run))
        sleep_seconds(0.02);
}

// The calibration screen: white texts, bar and marker on black.
bool calibration_screen(const std::vector<uint8_t> &f) { return brightness(f) < 40.0 && spread(f) > 5.0; }
// The show in daylight (after the fade-in).
bool show_screen(const std::vector<uint8_t> &f) { return brightness(f) > 80.0; }

// Start-up prints the music's line just before the sound starts.
::testing::AssertionResult reached_music(const program_run &run)
{
    if (program_wait_output(run, "wavpack done, ", 30.0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no music line; output:\n" << program_output(run)
                                         << "errors:\n" << program_errors(run);
}

// Esc, which must end the run with status 0; the sound that was played.
frames quit_with_esc(program_run &run)
{
    program_keys({"Escape"});
    EXPECT_EQ(program_wait_exit(run, 10.0), 0) << "errors:\n" << program_errors(run);
    return recorded(run);
}

class ShellE2e : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(getenv("TESMIRA_BINARY"), nullptr); }
};

}  // namespace

TEST_F(ShellE2e, BadCommandLinesGiveTheirExactBytesAndStatus255)
{
    std::string output;
    EXPECT_EQ(program_run_to_end({"-x"}, &output), 255);
    EXPECT_EQ(output, std::string("unknown option: -x\n") + usage_bytes);

    EXPECT_EQ(program_run_to_end({"-win", "-w"}, &output), 255);
    EXPECT_EQ(output, "expected argument for -w\n");

    // An earlier -setavsync has already spoken when a later word fails.
    EXPECT_EQ(program_run_to_end({"-setavsync", "20", "help"}, &output), 255);
    std::vector<std::string> lines = lines_of(output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[[0-9a-f]{8}\]\[\]: avsync set to 20)")))
        << lines[0];
    EXPECT_EQ(output.substr(output.find('\n') + 1), std::string("unknown option: help\n") + usage_bytes);
}

TEST_F(ShellE2e, WindowThatCannotOpenEndsWith255BeforeLoading)
{
    std::string output;
    EXPECT_EQ(program_run_to_end({}, &output, {"SDL_VIDEODRIVER=dummy"}), 255);
    EXPECT_NE(output.find("[gfx]: unable to set video mode: "), std::string::npos) << output;
    EXPECT_EQ(output.find("loading: "), std::string::npos) << output;
    EXPECT_EQ(output.find("wavpack"), std::string::npos) << output;

    for (auto size : {std::vector<std::string>{"-w", "0"}, std::vector<std::string>{"-h", "-720"},
                      std::vector<std::string>{"-w", "abc", "-h", "0"},
                      std::vector<std::string>{"-h", "16385"},
                      std::vector<std::string>{"-w", "1", "-h", "1048576"},
                      std::vector<std::string>{"-h", "2147483647"}}) {
        EXPECT_EQ(program_run_to_end(size, &output), 255);
        EXPECT_EQ(lines_of(output).size(), 1u) << output;
        EXPECT_NE(output.find("refused"), std::string::npos) << output;
        EXPECT_EQ(output.find("[gfx]"), std::string::npos) << "no window was tried";
    }
}

TEST_F(ShellE2e, ShowLoadsPlaysSeeksLogsAndQuits)
{
    program_run run = program_start({});
    ASSERT_TRUE(reached_music(run));

    // The loading lines come first, then the music's line.
    std::string output = program_output(run);
    size_t music_line = output.find("wavpack done, ");
    for (const char *line : {"loading: data/rimlight.f.glsl, data/simple.v.glsl\n",
                             "loading: data/ssao.f.glsl, data/ssao.v.glsl\n",
                             "loading: data/ssaoblur.f.glsl, data/ssao.v.glsl\n"})
        EXPECT_LT(output.find(line), music_line) << line;

    // The first frames: the scene behind the fade-in, then in full.
    std::vector<uint8_t> frame;
    EXPECT_TRUE(wait_for_screen([](const std::vector<uint8_t> &f) { return spread(f) > 10.0; },
                                30.0, &frame)) << "the scene shows";
    EXPECT_GE(program_audio_seconds(run), 0.25) << "not before the fade-in thins";

    wait_audio(run, 2.5);
    program_keys({"2"});
    sleep_seconds(1.0);
    program_keys({"p", "o"});
    ASSERT_TRUE(program_wait_output(run, "user pos", 5.0));
    quit_with_esc(run);

    output = program_output(run);
    EXPECT_TRUE(std::regex_search(
        output, std::regex(R"(\[[0-9a-f]{8}\]\[\]: user camera  vec3\((-?\d+\.\d{6}f, ){2}-?\d+\.\d{6}f\), )"
                           R"(vec3\((-?\d+\.\d{6}f, ){2}-?\d+\.\d{6}f\)\n)")))
        << output;
    EXPECT_TRUE(std::regex_search(
        output, std::regex(R"(\[[0-9a-f]{8}\]\[\]: user pos\n\{vec3\((-?\d+\.\d{6}f, ){2}-?\d+\.\d{6}f\), )"
                           R"(-?\d+\.\d{6}f, 1\.000000f\}, \n)")))
        << output;

    // After key 2 the sound goes on exactly at music frame 480000 (10 s), at
    // the start of an audio buffer, after music from near the show's start.
    frames recording = recorded(run);
    long seek = find_music(recording, 480000, frame_rate / 2);
    ASSERT_GT(seek, 0) << "music from 10 s on was played";
    EXPECT_EQ(seek % SND_BUFFER_FRAMES, 0);
    long start = find_music(recording, frame_rate, frame_rate / 2) - frame_rate;
    ASSERT_GE(start, 0) << "the music played from its start";
    long before = seek - start;  // music frames played before the seek
    EXPECT_GT(before, frame_rate * 2) << "key 2 came after two seconds of show";
    EXPECT_LT(before, 480000 - frame_rate) << "and well before 10 s";
    EXPECT_TRUE(std::equal(recording.begin() + start, recording.begin() + seek, music().begin()))
        << "the music played without a gap up to the seek";
}

TEST_F(ShellE2e, TitlePictureAfterKey9)
{
    program_run run = program_start({});
    ASSERT_TRUE(reached_music(run));
    sleep_seconds(1.0);
    program_keys({"9"});  // 80 s: the title pictures follow at 84.8 and 85.75 s
    double pressed = program_audio_seconds(run);
    std::vector<uint8_t> frame;
    bool shown = wait_for_screen(
        [](const std::vector<uint8_t> &f) { return title_difference(f, 2) < 12.0; }, 40.0, &frame);
    double shown_at = program_audio_seconds(run);
    quit_with_esc(run);

    EXPECT_TRUE(shown) << "title 2 on screen, full width and centred";
    EXPECT_GT(title_difference(frame, 1), title_difference(frame, 2) * 2) << "and not title 1";
    EXPECT_GT(shown_at - pressed, 5.75 - 0.5) << "not before its time";
}

TEST_F(ShellE2e, MissingMusicKeepsTheShowRunningInSilence)
{
    // A working directory whose data/ lacks the music.
    std::string directory = scratch_dir() + "/no-music";
    mkdir(directory.c_str(), 0755);
    mkdir((directory + "/data").c_str(), 0755);
    char root[4096];
    ASSERT_NE(getcwd(root, sizeof root), nullptr);
    for (const char *file : {"debug_font.png", "overlay.png", "paper_overlay.png",
                             "tesmira-2012_1.png", "tesmira-2012_2.png", "simple.v.glsl",
                             "rimlight.f.glsl", "ssao.v.glsl", "ssao.f.glsl", "ssaoblur.f.glsl"})
        ASSERT_EQ(symlink((std::string(root) + "/data/" + file).c_str(),
                          (directory + "/data/" + file).c_str()), 0) << file;

    program_run run = program_start({}, directory);
    ASSERT_TRUE(program_wait_output(run, "failed to open data/music.wv\n", 30.0))
        << program_output(run);
    std::vector<uint8_t> frame;
    EXPECT_TRUE(wait_for_screen([](const std::vector<uint8_t> &f) { return spread(f) > 10.0; },
                                30.0, &frame)) << "the show goes on";
    wait_audio(run, 3.0);
    EXPECT_TRUE(program_running(run));
    frames recording = quit_with_esc(run);
    ASSERT_GT(recording.size(), (size_t)frame_rate * 2);
    EXPECT_TRUE(std::all_of(recording.end() - frame_rate, recording.end(),
                            [](uint32_t f) { return f == 0; })) << "silence";
}

TEST_F(ShellE2e, CalibrationScreenWithArrowsAndReturn)
{
    program_run run = program_start({"-avsync", "-setavsync", "40"});
    ASSERT_TRUE(reached_music(run));
    std::vector<uint8_t> screen;
    EXPECT_TRUE(wait_for_screen(calibration_screen, 30.0, &screen))
        << "white texts, bar and marker on black";

    program_keys({"Right", "Right", "Left"});
    ASSERT_TRUE(program_wait_output(run, "avsync set to 45\n", 10.0));
    sleep_seconds(0.5);
    program_keys({"Return"});
    EXPECT_TRUE(wait_for_screen(show_screen, 30.0, &screen)) << "the show started";
    wait_audio(run, program_audio_seconds(run) + 2.0);
    quit_with_esc(run);

    std::vector<std::string> delays;
    for (const std::string &line : lines_of(program_output(run)))
        if (line.find("avsync set to") != std::string::npos)
            delays.push_back(line.substr(line.find("avsync")));
    EXPECT_EQ(delays, (std::vector<std::string>{"avsync set to 40", "avsync set to 45",
                                                "avsync set to 50", "avsync set to 45"}));
    frames recording = recorded(run);
    long start = find_music(recording, frame_rate, frame_rate / 2) - frame_rate;
    EXPECT_GT(start, frame_rate) << "the beep loop played first, for over a second";
}

TEST_F(ShellE2e, CalibrationScreenEscEndsWithoutMusic)
{
    program_run run = program_start({"-avsync"});
    ASSERT_TRUE(reached_music(run));
    sleep_seconds(1.5);
    frames recording = quit_with_esc(run);
    EXPECT_GT(recording.size(), (size_t)frame_rate) << "the beep loop played";
    EXPECT_EQ(find_music(recording, frame_rate, frame_rate / 4), -1) << "no music";
}

TEST_F(ShellE2e, CalibrationScreenCountdownStartsTheShow)
{
    program_run run = program_start({"-avsync"});
    ASSERT_TRUE(reached_music(run));
    auto shown = std::chrono::steady_clock::now();
    std::vector<uint8_t> screen;
    EXPECT_TRUE(wait_for_screen(calibration_screen, 30.0, &screen));
    EXPECT_TRUE(wait_for_screen(show_screen, 40.0, &screen)) << "the show started by itself";
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_GT(waited, 10.0) << "after the ten seconds of countdown and the pause";
    wait_audio(run, program_audio_seconds(run) + 2.0);
    frames recording = quit_with_esc(run);
    long start = find_music(recording, frame_rate, frame_rate / 2) - frame_rate;
    EXPECT_GT(start, frame_rate * 5) << "the beep loop played meanwhile";
}

namespace {

// A working directory whose data/ links to the real files but for the ones
// given, which are written (or, for an empty text, made a FIFO) in their place.
std::string data_directory_with(const std::string &name,
                                const std::vector<std::pair<std::string, std::string>> &replaced)
{
    std::string directory = scratch_dir() + "/" + name;
    mkdir(directory.c_str(), 0755);
    mkdir((directory + "/data").c_str(), 0755);
    char root[4096];
    if (!getcwd(root, sizeof root))
        abort();
    for (const char *file : {"debug_font.png", "overlay.png", "paper_overlay.png",
                             "tesmira-2012_1.png", "tesmira-2012_2.png", "simple.v.glsl",
                             "rimlight.f.glsl", "ssao.v.glsl", "ssao.f.glsl", "ssaoblur.f.glsl",
                             "music.wv"}) {
        std::string path = directory + "/data/" + file;
        auto found = std::find_if(replaced.begin(), replaced.end(),
                                  [&](const auto &r) { return r.first == file; });
        if (found == replaced.end())
            symlink((std::string(root) + "/data/" + file).c_str(), path.c_str());
        else if (found->second.empty())
            mkfifo(path.c_str(), 0600);
        else
            write_file(path, found->second);
    }
    return directory;
}

bool scene_screen(const std::vector<uint8_t> &f) { return spread(f) > 10.0; }

// The show running: frames on screen and the clock going on.
::testing::AssertionResult show_runs(const program_run &run,
                                     bool (*screen_test)(const std::vector<uint8_t> &) = scene_screen)
{
    std::vector<uint8_t> frame;
    if (!wait_for_screen(screen_test, 30.0, &frame))
        return ::testing::AssertionFailure() << "not on screen; errors:\n" << program_errors(run);
    double played = program_audio_seconds(run);
    wait_audio(run, played + 1.0);
    if (!program_running(run))
        return ::testing::AssertionFailure() << "the program ended; errors:\n" << program_errors(run);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(ShellE2e, DamagedAndHostileDataFilesGiveTheirLinesAndTheShowGoesOn)
{
    // A picture the decoder would crash on (81 bytes), one that claims 2 GiB
    // of pixels in 45 bytes, FIFOs in place of a picture, a shader and the
    // music. Without the blur shader the post-process leaves the paper alone
    // on screen; without music the show runs in silence.
    std::string rows(4 * 17, '\x01');
    std::string empty_chunk = png_signature() +
                              png_chunk("IHDR", png_header_data(4, 4, 8, PNG_FIXTURE_RGBA, 0)) +
                              png_chunk("IDAT", "") + png_chunk("IDAT", png_zlib(rows)) +
                              png_chunk("IEND", "");
    std::string directory = data_directory_with(
        "hostile", {{"tesmira-2012_1.png", empty_chunk},
                    {"tesmira-2012_2.png", png_encode_header_only(23170, 23170, 8, PNG_FIXTURE_RGBA)},
                    {"paper_overlay.png", ""},
                    {"ssaoblur.f.glsl", ""},
                    {"music.wv", ""}});

    program_run run = program_start({}, directory);
    ASSERT_TRUE(program_wait_output(run, "failed to open data/music.wv\n", 30.0))
        << "the music's line; output:\n" << program_output(run);
    EXPECT_TRUE(show_runs(run, show_screen));
    quit_with_esc(run);

    std::string output = program_output(run);
    for (const char *line :
         {"[game/png]: failed to decode file. filename='data/tesmira-2012_1.png'\n",
          "[game/png]: invalid format. filename='data/tesmira-2012_2.png'\n",
          "[game/png]: failed to open file. filename='data/paper_overlay.png'\n",
          "[fs]: failed to load 'data/ssaoblur.f.glsl'\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
}

TEST_F(ShellE2e, ClosedStandardOutputLeavesTheShowAndItsEndAlone)
{
    program_run run = program_start({}, ".", {}, PROGRAM_STDOUT_CLOSED);
    wait_audio(run, 2.0);
    ASSERT_TRUE(show_runs(run));
    program_keys({"p", "2"});
    sleep_seconds(0.5);
    program_keys({"Escape"});
    EXPECT_EQ(program_wait_exit(run, 10.0), 0) << "ends at Esc; errors:\n" << program_errors(run);
}

TEST_F(ShellE2e, PipeClosedByItsReaderLeavesTheShowRunning)
{
    program_run run = program_start({}, ".", {}, PROGRAM_STDOUT_PIPE);
    char first[64];
    ASSERT_GT(read(run.output_pipe, first, sizeof first), 0) << "a first line";
    close(run.output_pipe);  // as `| head -1` does
    // Keys go only to a running program: xdotool would wait for its window.
    ASSERT_TRUE(show_runs(run)) << "not ended by SIGPIPE";
    program_keys({"p", "o"});  // lines into the closed pipe
    sleep_seconds(1.0);
    ASSERT_TRUE(program_running(run)) << "not ended by SIGPIPE";
    quit_with_esc(run);
}
