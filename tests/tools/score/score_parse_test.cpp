// The score's text form: positions, notes, chords and motifs, the errors a
// score writer meets, and the conversion of positions to seconds.
#include "score.h"
#include "support/support.h"
#include "tools/score_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Positions are kept in thousandths of a tick at 480 ticks a beat, so bar N starts at (N - 1) *
// bar. Bar 40 starts at 39 * 4 * 480 * 1000, as the sections test checks.
const int64_t beat = 480000;  // milliticks
const int64_t bar = 4 * beat;

// Parses text that must be refused, and fails the test with the text if it parses. It returns the
// message either way, and callers compare only its start.
std::string parse_error(const std::string &text)
{
    score s;
    std::string error;
    EXPECT_FALSE(score_parse(text, s, error)) << text;
    return error;
}

// Note numbers in the order of s.notes. The tests below write their expectations in the order the
// score text lists notes and chord members.
std::vector<int> notes_of(const score &s)
{
    std::vector<int> notes;
    for (const score_note &n : s.notes)
        notes.push_back(n.note);
    return notes;
}

}  // namespace

// A position is a beat in the current bar, an optional fraction of a beat, and a nudge of whole or
// thousandths of ticks. For example, "bar 22" then "3+457" gives 21 bars, plus 2 beats, plus 457 *
// 1000 milliticks.
TEST(ScoreParse, PositionsAndTheirNudges)
{
    struct {
        const char *line;
        int64_t start;
    } cases[] = {
        {"bar 1\n1 C4", 0},
        {"bar 1\n2.25 C4", beat + beat / 4},
        {"bar 22\n3+457 C4", 21 * bar + 2 * beat + 457000},
        {"bar 19\n4.5-1 C4", 18 * bar + 3 * beat + beat / 2 - 1000},
        {"bar 15\n3.5+2.999 C4", 14 * bar + 2 * beat + beat / 2 + 2999},
        {"bar 2\n1-240 C4", bar - beat / 2},  // a nudge may reach into the bar before
        {"bar 3\n4.9375 C4", 2 * bar + 3 * beat + beat * 15 / 16},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        score s = parse_score(std::string("part p\n") + c.line);
        ASSERT_EQ(s.notes.size(), 1u);
        EXPECT_EQ(s.notes[0].start, c.start);
        EXPECT_EQ(s.notes[0].line, 3);
    }
}

// Octaves run from -1, so C-1 is 0 and G9 is 127. An accidental may cross the octave: B#3 equals
// C4 (60), and Cb4 is 59. Drum names and bare numbers give the note directly.
TEST(ScoreParse, NoteNamesDrumNamesAndNumbers)
{
    struct {
        const char *token;
        int note;
    } cases[] = {
        {"C4", 60},  {"C-1", 0},   {"G9", 127},  {"C#6", 85},    {"Eb5", 75},   {"Cb4", 59},
        {"B#3", 60}, {"A0", 21},   {"kick", 36}, {"snare", 40},  {"crash", 49}, {"china", 52},
        {"midtom", 48}, {"39", 39}, {"F#4", 66},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.token);
        score s = parse_score(std::string("part p\n1 ") + c.token);
        ASSERT_EQ(s.notes.size(), 1u);
        EXPECT_EQ(s.notes[0].note, c.note);
    }
}

// The part's vel=90 and len=1/4 are defaults for notes that omit them. "127/100" gives one
// velocity per chord note in written order. "40t" is in ticks (40000). A bare "1.5" is in beats
// (720000).
TEST(ScoreParse, ChordsVelocitiesLengthsAndComments)
{
    score s = parse_score(
        "part lead channel=1 program=62 vel=90 len=1/4 # a comment after a setting\n"
        "bar 2\n"
        "1 F5+C#6 127/100 1/2   # row order as written\n"
        "2 G4 # velocity and length from the part\n"
        "3 A4 70 40t\n"
        "4 B4 71 1.5\n");
    ASSERT_EQ(s.parts.size(), 1u);
    EXPECT_EQ(s.parts[0].channel, 1);
    EXPECT_EQ(s.parts[0].program, 62);
    EXPECT_EQ(notes_of(s), (std::vector<int>{77, 85, 67, 69, 71}));
    EXPECT_EQ(s.notes[0].velocity, 127);
    EXPECT_EQ(s.notes[1].velocity, 100);
    EXPECT_EQ(s.notes[0].start, s.notes[1].start);
    EXPECT_EQ(s.notes[1].length, beat / 2);
    // G4 names neither velocity nor length, so it takes the part's 90 and a quarter beat (120000).
    EXPECT_EQ(s.notes[2].velocity, 90);
    EXPECT_EQ(s.notes[2].length, beat / 4);
    EXPECT_EQ(s.notes[3].length, 40000);
    EXPECT_EQ(s.notes[4].length, beat * 3 / 2);
}

TEST(ScoreParse, MotifsFollowTheChordChart)
{
    // r is the chord's bass from A1 up, c1.. its tones from G3 up; a tone
    // past the chord's last wraps an octave higher.
    score s = parse_score(
        "chords 1 Gm Eb,F/A D7\n"
        "motif m voice=G3 bass=A1\n"
        "  1 r+c1+c2+c3+c4\n"
        "  3 r-12\n"
        "end\n"
        "part p\n"
        "play m 1-3\n");
    // The bar-2 "Eb,F/A" switches chord at beat 3, so that bar's r-12 uses F/A. Its bass A, from
    // A1 up, is 33, and 33 - 12 = 21. The Eb tones from G3 up are G3 Bb3 Eb4, so c4 wraps to G4
    // (67).
    EXPECT_EQ(notes_of(s), (std::vector<int>{
                               43, 55, 58, 62, 67, 31,  // Gm: G2; G3 Bb3 D4, then G4
                               39, 55, 58, 63, 67, 21,  // Eb, then F/A from beat 3: A0
                               38, 57, 60, 62, 66, 26,  // D7: A3 C4 D4 F#4
                           }));
}

// The two-bar motif played over bars 1-4 starts at bars 1 and 3, then again at bar 9. C4 and D4
// are each raised by 4, to 64 and 66.
TEST(ScoreParse, PlayRepeatsTransposesAndSteps)
{
    score s = parse_score(
        "motif two bars=2\n"
        "  1 C4\n"
        "  bar 2\n"
        "  3 D4\n"
        "end\n"
        "part p\n"
        "play two 1-4,9 transpose=4\n");
    EXPECT_EQ(notes_of(s), (std::vector<int>{64, 66, 64, 66, 64, 66}));
    std::vector<int64_t> starts;
    for (const score_note &n : s.notes)
        starts.push_back(n.start);
    EXPECT_EQ(starts, (std::vector<int64_t>{0, bar + 2 * beat, 2 * bar, 3 * bar + 2 * beat, 8 * bar,
                                            9 * bar + 2 * beat}));
}

TEST(ScoreParse, RunsStepOrSpreadToWholeTicks)
{
    // The run starts on beat 4 of bar 2 and steps 80 ticks per note. D4/90 overrides the run's
    // vel=50 for that note only.
    score s = parse_score("part p\nbar 2\nrun 4 step=80t vel=50 : C4 D4/90 E4\n");
    ASSERT_EQ(s.notes.size(), 3u);
    EXPECT_EQ(s.notes[2].start - s.notes[0].start, 160000);
    EXPECT_EQ(s.notes[1].velocity, 90);
    EXPECT_EQ(s.notes[2].velocity, 50);

    // 34 notes over 498 ticks: gaps of 15 and 16 ticks, ends exact.
    std::string run = "part p\nrun 3+457 to=4+475 :";
    // 3+457 to 4+475 spans 480 + 475 - 457 = 498 ticks over 33 gaps. 30 gaps of 15 and 3 of 16 sum
    // to 498, so both ends land exactly.
    for (int i = 0; i < 34; i++)
        run += " " + std::to_string(24 + i);
    s = parse_score(run);
    ASSERT_EQ(s.notes.size(), 34u);
    EXPECT_EQ(s.notes.front().start, 2 * beat + 457000);
    EXPECT_EQ(s.notes.back().start, 3 * beat + 475000);
    // Every gap must be a whole tick. 498 / 33 is about 15.09, so only 15 and 16 can occur.
    for (size_t i = 1; i < 34; i++) {
        int64_t gap = s.notes[i].start - s.notes[i - 1].start;
        EXPECT_TRUE(gap == 15000 || gap == 16000) << i << ": " << gap;
    }
}

TEST(ScoreParse, PartsSoundAndMixSettings)
{
    score s = parse_score("part a channel=3 font=musescore program=11 volume=90 pan=40 reverb=20 chorus=5 "
                          "gain=-6 width=50 lowcut=30 highcut=260 touch=60 release=25\n"
                          "part b kit=16\n");
    // Part b sets only kit=16. That alone makes it a drum part on bank 128 and leaves every mix
    // setting at its default.
    const score_part &a = s.parts[0], &b = s.parts[1];
    EXPECT_EQ(a.font, "musescore");
    EXPECT_EQ(a.program, 11);
    EXPECT_EQ((std::vector<int>{a.channel, a.volume, a.pan, a.reverb, a.chorus, a.gain, a.width, a.low_cut, a.high_cut,
                                a.touch, a.release}),
              (std::vector<int>{3, 90, 40, 20, 5, -6, 50, 30, 260, 60, 25}));
    // What a part names nothing of: the first font, as it sounds, no filter.
    EXPECT_EQ(b.font, "");
    EXPECT_TRUE(b.drums);
    EXPECT_EQ(b.bank, 128);
    EXPECT_EQ((std::vector<int>{b.volume, b.pan, b.gain, b.width, b.low_cut, b.high_cut, b.touch, b.release}),
              (std::vector<int>{100, 64, 0, 100, 0, 0, 100, 100}));
}

// The form as the score names it: bars, a name of several words, the part
// carrying the tune (defined before or after).
TEST(ScoreParse, SectionsNameTheForm)
{
    // "section 40 tag" names one bar, so its first and last bar are both 40. "tom break" shows
    // that a name may hold several words. melody=line names a part defined after the section.
    score s = parse_score("section 1-14 intro melody=line\nsection 35-38 tom break\nsection 40 tag\n"
                          "part line\n1 C4\n");
    ASSERT_EQ(s.sections.size(), 3u);
    EXPECT_EQ(s.sections[0].name, "intro");
    EXPECT_EQ(s.sections[0].melody, "line");
    EXPECT_EQ((std::vector<int>{s.sections[0].first_bar, s.sections[0].last_bar}), (std::vector<int>{1, 14}));
    EXPECT_EQ(s.sections[1].name, "tom break");
    EXPECT_EQ(s.sections[1].melody, "");
    EXPECT_EQ((std::vector<int>{s.sections[2].first_bar, s.sections[2].last_bar}), (std::vector<int>{40, 40}));
    EXPECT_EQ(score_bar_start(40), 39 * 4 * 480 * 1000LL);
}

// Each case checks only the start of the message. The 10000-bar bound is 40000 beats: len=40001 is
// one beat too long, and step=20000 puts the third note at beat 40000, past the end. "4 C4 80
// 1.001" in bar 10000 ends 0.001 beat beyond it.
TEST(ScoreParse, ErrorsNameTheLine)
{
    struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"1 C4", "line 1: notes before the first part"},
        {"tempo 120", "line 1: the show runs at tempo 127"},
        {"part p\n5 C4", "line 2: bad position \"5\""},
        {"part p\n0.5 C4", "line 2: bad position"},
        {"part p\n2.33333 C4", "line 2: \"2.33333\" does not fall on a thousandth of a tick"},
        {"part p\n1+0.0001 C4", "line 2: \"1+0.0001\" does not fall on a thousandth of a tick"},
        {"part p\n1 H4", "line 2: bad note \"H4\""},
        {"part p\n1 C10", "line 2: bad octave"},
        {"part p\n1 128", "line 2: bad note \"128\""},
        {"part p\n1 C4 0", "line 2: bad velocity"},
        {"part p\n1 C4 80 0", "line 2: length \"0\" is not positive"},
        {"part p\n1 F5+C#6 1/2/3", "line 2: one velocity, or one per note"},
        {"part p\n1 c1", "line 2: chord tones belong inside a motif"},
        {"part p\n\n1 C4 80 1 extra", "line 3: expected POSITION NOTES"},
        {"part p\npart p", "line 2: part \"p\" is defined twice"},
        {"part p colour=red", "line 1: unknown part setting \"colour\""},
        {"part p width=101", "line 1: bad width \"101\" (0 to 100)"},
        {"part p gain=13", "line 1: bad gain \"13\" (whole dB, -40 to 12)"},
        {"part p gain=-1.5", "line 1: bad gain \"-1.5\" (whole dB, -40 to 12)"},
        {"part p lowcut=-5", "line 1: bad low cut \"-5\" (0 to 400)"},
        {"part p touch=0", "line 1: bad touch \"0\" (25 to 400)"},
        {"part p release=0", "line 1: bad release \"0\" (1 to 800)"},
        {"part p vel", "line 1: expected key=value, got \"vel\""},
        {"motif m\n1 C4", "line 2: motif without end"},
        {"motif m\nbar 2", "line 2: bar beyond the motif's length"},
        {"part p\nplay m 1", "line 2: no motif \"m\""},
        {"motif m\n1 c1\nend\npart p\nplay m 1", "line 5: no chord at bar 1, beat 1"},
        {"part p\nrun 1 : C4 D4", "line 2: a run needs either step= or to="},
        {"part p\nrun 2 to=1 : C4 D4", "line 2: to= needs two notes or more and a later position"},
        {"part p\nrun 1 step=1/4 vel=3", "line 2: a run needs \": NOTES\""},
        {"part p\n1-480 C4", "line 2: a note before the start of bar 1"},
        {"chords 1 Gq", "line 1: unknown chord quality in \"Gq\""},
        {"chords 1 G/X", "line 1: bad bass in chord \"G/X\""},
        {"end", "line 1: end without a motif"},
        {"chords 1 G\nmotif m voice=G9\n1 c2\nend\npart p\nplay m 1", "line 6: note 131 is outside 0..127"},
        {"section 1-4", "line 1: section FIRST-LAST NAME"},
        {"section 5-4 intro", "line 1: a section's last bar before its first"},
        {"section 1-4 a\nsection 4-6 b", "line 2: sections overlap or are out of order"},
        {"section 1-4 a tune=p", "line 1: unknown section setting \"tune\""},
        {"section 1-4 melody=p", "line 1: a section needs a name"},
        {"section 1-4 a melody=p\npart q\n1 C4", "line 1: section \"a\" names the melody \"p\", which is no part"},
        // Numbers the parser takes but the score cannot hold: each would carry
        // a note beyond bar 10000 and its sample frame past int64.
        {"part p\n1+999999999999 C4", "line 2: tick offset in \"1+999999999999\" is longer than the score's 10000 bars"},
        {"part p\n1 C4 80 999999999999t", "line 2: length \"999999999999t\" is longer than the score's 10000 bars"},
        {"part p len=40001\n1 C4", "line 1: length \"40001\" is longer than the score's 10000 bars"},
        {"part p\nrun 1 step=999999999999 : C4 D4", "line 2: length \"999999999999\" is longer"},
        {"part p\nrun 1 step=20000 : C4 D4 E4", "line 2: a note past the end of bar 10000"},
        {"part p\nbar 9000\nrun 1 step=4004 : C4 D4", "line 3: a note past the end of bar 10000"},
        {"part p\nbar 10000\n4 C4 80 1.001", "line 3: a note past the end of bar 10000"},
        {"motif m\n4 C4 80 2\nend\npart p\nplay m 10000", "line 5: a note past the end of bar 10000"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "score \"" << c.text << "\"");
        std::string error = parse_error(c.text);
        // rfind at position 0 matches only a prefix. Messages may go on past the expected text, as
        // "bad position" does.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A NUL byte ended a number without a word: "bar 2<NUL>junk" was bar 2 and
// "C<NUL>4" was C0. The line that holds one is refused.
TEST(ScoreParse, RefusesANulByteWithItsLine)
{
    using namespace std::string_literals;
    for (const std::string &text : {"part p\nbar 2\0junk\n1 C4"s, "part p\n1 C\0004"s, "part p\n1 C4 80\0\n"s}) {
        SCOPED_TRACE(testing::Message() << "score \"" << text << "\"");
        EXPECT_EQ(parse_error(text), "line 2: a NUL byte in the text");
    }
}

// The far end of the score still parses, and its frame is exact.
TEST(ScoreParse, ANoteMayEndWithTheLastBar)
{
    // 4+479 plus one tick ends exactly at 10000 bars. The one-note run with step=40000 shows that
    // the largest step is accepted when no second note needs it.
    score s = parse_score("part p\nbar 10000\n4+479 C4 80 1t\nrun 1 step=40000 : C4\n");
    ASSERT_EQ(s.notes.size(), 2u);
    EXPECT_EQ(s.notes[0].start + s.notes[0].length, 10000 * bar);
    // 127 beats a minute at 480 ticks is 1016 ticks a second, so 19200000000 milliticks / 1016000
    // is 18897.6378 s. At 48000 frames that is 907086614.17, which rounds to 907086614.
    EXPECT_EQ(score_sample(10000 * bar, 48000), 907086614);  // 18897.6378 s, rounded
}

// Seconds are milliticks / 1016000, compared bit for bit so that only the correctly rounded float
// passes. For example, 65280000 / 1016000 = 64.2519685.
TEST(ScoreParse, SecondsAreTheNearestFloatToTheExactTime)
{
    struct {
        int64_t milliticks;
        float seconds;
    } cases[] = {
        {0, 0.0f},
        {1016000, 1.0f},
        {65280000, 64.25197f},  // bar 35
        {28083000, 27.640749f},  // exactly 27.6407480315, just above a midpoint
        {28082999, 27.640747f},  // a thousandth of a tick earlier falls below it
        {72457000, 71.31595f},
        {41737000, 41.079723f},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.milliticks);
        EXPECT_EQ(float_bits(score_seconds(c.milliticks)), float_bits(c.seconds));
    }
    // Against long double arithmetic, which holds these quotients with margin:
    // no float lies nearer the exact time than the one returned.
    for (int64_t m = 0; m < 200000000; m += 7777777) {
        long double exact = (long double)m / 1016000.0L;
        float f = score_seconds(m);
        for (float other : {std::nextafter(f, -1.0f), std::nextafter(f, 1e9f)})
            EXPECT_LE(std::fabs((long double)f - exact), std::fabs((long double)other - exact)) << m;
    }
}

TEST(ScoreParse, FramesAndPositionTexts)
{
    EXPECT_EQ(score_sample(0, 48000), 0);
    EXPECT_EQ(score_sample(1016000, 48000), 48000);
    // 64.2519685 s at 48000 frames is 3084094.49, which rounds down to 3084094.
    EXPECT_EQ(score_sample(65280000, 48000), 3084094);  // 64.25197 s
    EXPECT_EQ(score_position_text(21 * bar + 2 * beat + 457000), "bar 22, beat 3+457");
    // The tick nudge prints thousandths only when they are not zero: 242999 milliticks reads
    // "3+242.999", while 457000 reads "3+457".
    EXPECT_EQ(score_position_text(14 * bar + 2 * beat + 242999), "bar 15, beat 3+242.999");
    EXPECT_EQ(score_position_text(34 * bar), "bar 35, beat 1");
}
