// The note tables as the score gives them: row order, the rows the
// generator refuses, the source it writes, and the committed tables.
#include "support/child.h"
#include "support/support.h"
#include "tables.h"
#include "tools/score_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;

// Runs a command; `timeout` ends one that blocks (status 124), so that a
// fault shows as a failure, not a hung test.
std::string run_tool(const std::string &command)
{
    return run_command_in_child("timeout 10 " + command, [] {});
}

table_row row(float time, int note)
{
    return {{time, 0, note, 100}, 0, 1};
}

const table_row end_row = {{-1.0f, -1, -1, -1}, 0, 0};

}  // namespace

TEST(ScoreTables, RowsInTimeOrderEqualTimesInScoreOrder)
{
    score s = parse_score(
        "part lh table=piano:0\n"
        "3 C3\n"
        "1 D3\n"
        "part rh table=piano:0\n"
        "1 E5\n"
        "3 G5+F5\n"
        "part heard_only\n"
        "1 A4\n"
        "part kit table=drums:9 kit=16\n"
        "2 kick\n");
    std::vector<table_row> piano = table_rows(s, "piano");
    std::vector<int> notes;
    for (const table_row &r : piano)
        notes.push_back(r.event.note);
    EXPECT_EQ(notes, (std::vector<int>{50, 76, 48, 79, 77, -1}));
    EXPECT_TRUE(note_event_is_end(piano.back().event));
    EXPECT_EQ(piano[0].event.time, 0.0f);
    EXPECT_EQ(piano[2].event.time, score_seconds(960000));
    EXPECT_EQ(piano[3].line, 6);

    std::vector<table_row> drums = table_rows(s, "drums");
    ASSERT_EQ(drums.size(), 2u);
    EXPECT_EQ(drums[0].event.channel, 9);
    EXPECT_EQ(drums[0].event.note, 36);
    EXPECT_EQ(table_rows(s, "jumpers").size(), 1u);  // the end record alone
}

TEST(ScoreTables, RefusesWhatCannotBeCompiledIn)
{
    struct {
        const char *what;
        std::vector<table_row> rows;
        const char *refusal;  // the start of the reason, "" when accepted
    } cases[] = {
        {"two events and the end record", {row(1, 60), row(2, 62), end_row}, ""},
        {"only the end record", {end_row}, ""},
        {"no end record", {row(1, 60), row(2, 62)}, "not a table its readers can walk"},
        {"end record in the middle", {row(1, 60), end_row, row(2, 62)}, "not a table its readers can walk"},
        {"out of time order", {row(2, 60), row(1, 62), end_row}, "not a table its readers can walk"},
        {"a note beyond 255", {row(1, 256), end_row}, "not a table its readers can walk"},
        {"an event at 0 s", {row(0, 60), end_row}, "row 0 (score line 1) does not lie after 0 s"},
        {"one note twice at one time", {row(1, 60), row(1, 64), row(1, 60), end_row},
         "rows 0 and 2 (score lines 1 and 1) share both time and note"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string refusal = table_refusal(c.rows);
        if (*c.refusal == '\0')
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
    }
}

TEST(ScoreTables, SourceHoldsTheRowsAndTheirCompileTimeCheck)
{
    std::string error;
    std::string source = tables_source(parse_score("part p table=piano:0\n3+56 C4 80\n"), error);
    EXPECT_NE(source.find("#include \"scene/note_tables.h\"\n"), std::string::npos);
    EXPECT_NE(source.find("extern constexpr note_event note_table_piano[] = {\n"
                          "    {1.0f, 0, 60, 80},  // 0: bar 1, beat 3+56\n"
                          "    {-1.0f, -1, -1, -1},  // end record\n"
                          "};\n"),
              std::string::npos)
        << source;
    for (const char *name : table_names)
        EXPECT_NE(source.find(std::string("static_assert(note_table_well_formed(note_table_") + name),
                  std::string::npos)
            << name;

    // A table the readers could not use is never written.
    source = tables_source(parse_score("part p table=piano:0\n2 C4\npart q table=piano:0\n2 C4\n"), error);
    EXPECT_EQ(source, "");
    EXPECT_EQ(error, "the piano table: rows 0 and 1 (score lines 2 and 4) share both time and note");
}

TEST(ScoreTables, CommittedTablesAreWhatTheScoreGives)
{
    score s;
    std::string error;
    ASSERT_TRUE(score_load("tools/score/score.txt", s, error)) << error;
    std::string source = tables_source(s, error);
    ASSERT_NE(source, "") << error;
    EXPECT_TRUE(source == read_file("src/scene/note_tables.cpp"))
        << "src/scene/note_tables.cpp is out of date: run score_tables";
}

// While the kit is on screen (the tom break, bars 35 to 38) every drum that
// sounds is a row of the drum table: no other drum part plays there.
TEST(ScoreTables, OnlyTheKitsRowsDrumDuringTheTomBreak)
{
    score s;
    std::string error;
    ASSERT_TRUE(score_load("tools/score/score.txt", s, error)) << error;
    const int64_t bar = 4 * score_ticks_per_beat * score_milli;
    int rows = 0;
    for (const score_note &n : s.notes) {
        const score_part &p = s.parts[n.part];
        if (!p.drums || n.start < 34 * bar || n.start >= 38 * bar)
            continue;
        EXPECT_EQ(p.table, "drums") << "part \"" << p.name << "\" at " << score_position_text(n.start);
        rows += p.table == "drums";
    }
    EXPECT_EQ(rows, 51);
}

// A score that is a directory read as an empty score and a FIFO blocked the
// tools; an empty score wrote empty tables and silent music. Each is refused
// with a line and a non-zero status, and the output stays as it was.
TEST(ScoreTables, ToolsRefuseAScoreThatIsNoRegularFileOrHoldsNoNotes)
{
    std::string score_tables = tool_binary("score", "score_tables"), music = tool_binary("music", "music");
    if (score_tables.empty() || music.empty())
        GTEST_SKIP() << "built without the asset tools";
    std::string dir = scratch_subdir("refused_scores");
    fs::create_directory(dir + "/directory");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    write_file(dir + "/empty.txt", "");
    write_file(dir + "/parts_only.txt", "part a channel=3\nsection 1-4 intro\n");
    struct {
        const char *score;
        const char *line;
    } scores[] = {
        {"directory", "cannot read @/directory: not a regular file"},
        {"fifo", "cannot read @/fifo: not a regular file"},
        {"missing.txt", "cannot read @/missing.txt: No such file or directory"},
        {"empty.txt", "@/empty.txt: the score holds no notes"},
        {"parts_only.txt", "@/parts_only.txt: the score holds no notes"},
    };
    std::string output = dir + "/out", font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    for (auto &c : scores) {
        std::string score = dir + "/" + c.score, line = c.line;
        line.replace(line.find('@'), 1, dir);
        for (const std::string &command : {score_tables + " " + score + " " + output,
                                           music + " " + score + " " + output + " " + font,
                                           music + " --report " + score + " " + output}) {
            SCOPED_TRACE(command);
            write_file(output, "before\n");
            std::string result = run_tool(command);
            EXPECT_EQ(result.substr(0, 2), "1\n") << result;
            EXPECT_NE(result.find(line + "\n"), std::string::npos) << result;
            EXPECT_TRUE(read_file(output) == "before\n");
        }
    }
}

// The old output is read only as a regular file: a FIFO there blocked the
// tool, and a link to /dev/full was read without end. Either is not the
// tables, so --check fails at once. A write replaces the link with a regular
// file, and goes into a FIFO (its reader gets the tables) or a null device,
// which stay what they were: they were replaced too. That a regular file is
// read no further than the new text's size rests on file_read_regular's
// limit, which the file helper's test ReadsOnlyRegularFilesAndOnlyToTheLimit
// shows.
TEST(ScoreTables, ToolComparesOnlyARegularOutput)
{
    std::string score_tables = tool_binary("score", "score_tables");
    if (score_tables.empty())
        GTEST_SKIP() << "built without the asset tools";
    std::string tables = read_file("src/scene/note_tables.cpp");
    for (const char *kind : {"fifo", "link to /dev/full", "null device"}) {
        SCOPED_TRACE(kind);
        std::string dir = scratch_subdir("odd_outputs"), output = dir + "/note_tables.cpp";
        for (const char *mode : {"--check ", ""}) {
            if (kind[0] == 'f')
                ASSERT_EQ(mkfifo(output.c_str(), 0600), 0);
            else if (kind[0] == 'l')
                fs::create_symlink("/dev/full", output);
            else if (std::string reason; !make_device(output, 1, 3, reason)) {
                std::cout << "no null device: " << reason << "\n";
                break;
            }
            std::string command = score_tables + " " + mode + "tools/score/score.txt " + output;
            // The FIFO's reader, in the same shell, waited for.
            if (kind[0] == 'f' && !*mode)
                command = "sh -c 'timeout 10 cat " + output + " >" + dir + "/read & " + command + "; s=$?; wait; exit $s'";
            std::string result = run_tool(command);
            if (*mode) {
                EXPECT_EQ(result.substr(0, 2), "1\n") << result;
                EXPECT_NE(result.find(output + " is not what tools/score/score.txt gives"), std::string::npos)
                    << result;
                fs::remove(output);
                continue;
            }
            EXPECT_EQ(result, "0\n");
            fs::file_status status = fs::symlink_status(output);
            if (kind[0] == 'f') {
                EXPECT_TRUE(fs::is_fifo(status)) << output << " is no longer a FIFO";
                EXPECT_TRUE(read_file(dir + "/read") == tables) << "the FIFO's reader did not get the tables";
            } else if (kind[0] == 'n') {
                EXPECT_TRUE(fs::is_character_file(status)) << output << " is no longer a device";
            } else if (fs::is_regular_file(status)) {
                EXPECT_TRUE(read_file(output) == tables);
            } else {
                ADD_FAILURE() << output << " is still no regular file";
            }
        }
    }
}
