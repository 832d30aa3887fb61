// The bytes that show the model: only changes, colours by depth, glyphs as UTF-8, the scroll.
#include "platform/console/screen_renderer.h"

#include <gtest/gtest.h>

#include <ostream>

using platform::ColourDepth;
using platform::Screen;
using platform::ScreenRenderer;

namespace {

TEST(ScreenRenderer, SendsOnlyWhatChanged) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen);
    // A screen taken over as it is sends nothing but hiding the cursor.
    EXPECT_EQ(renderer.render(screen), "\x1b[?25l");
    screen.setColor(15, 0);
    screen.moveCursor(2, 3);
    screen.write("Hi");
    EXPECT_EQ(renderer.render(screen), "\x1b[2;3H\x1b[0;97;40mHi");
    EXPECT_EQ(renderer.render(screen), "");
    // The same text again changes no cell.
    screen.moveCursor(2, 3);
    screen.write("Hi");
    EXPECT_EQ(renderer.render(screen), "");
    screen.moveCursor(2, 4);
    screen.write("o");
    EXPECT_EQ(renderer.render(screen), "\x1b[2;4Ho");
}

TEST(ScreenRenderer, GlyphsOfCodePage437AsUtf8) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen);
    renderer.render(screen);
    screen.moveCursor(1, 1);
    screen.write("\x84\x1a\xdb\x01");
    EXPECT_EQ(renderer.render(screen), "\x1b[1;1H\x1b[0;37;40m\xc3\xa4\xe2\x86\x92\xe2\x96\x88\xe2\x98\xba");
}

TEST(ScreenRenderer, ScrollsTheTerminalsRows1To24AndDrawsOnlyTheNewRow) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen);
    screen.moveCursor(23, 1);
    screen.write("a");
    renderer.render(screen);
    screen.moveCursor(24, 1);
    screen.lineEnd();
    const auto out = renderer.render(screen);
    EXPECT_EQ(out.rfind("\x1b[1;24r\x1b[24;1H\n\x1b[r", 0), 0u) << out;
    // Row 23 moved to row 22 with the terminal's own scroll; row 24 is drawn blank.
    EXPECT_EQ(out.find('a'), std::string::npos);
    EXPECT_NE(out.find("\x1b[24;1H" + std::string(80, ' ')), std::string::npos);
}

TEST(ScreenRenderer, CursorShownAtItsCellAndAtColumn80WhenWrapIsPending) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen);
    renderer.render(screen);
    screen.setCursorShown(true);
    screen.moveCursor(5, 81);
    EXPECT_EQ(renderer.render(screen), "\x1b[5;80H\x1b[?25h");
    screen.setCursorShown(false);
    EXPECT_EQ(renderer.render(screen), "\x1b[?25l");
}

TEST(ScreenRenderer, RedrawSendsEveryCellTheModelHolds) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen);
    screen.moveCursor(3, 1);
    screen.write("abc");
    const auto first = renderer.render(screen);
    EXPECT_EQ(renderer.redraw(), first);
}

TEST(ScreenRenderer, ABlankedScreenIsOneEraseWhereTheTerminalErasesInItsColours) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen, true);
    screen.setColor(15, 1);
    screen.clear();
    screen.moveCursor(2, 3);
    screen.write("Hi");
    EXPECT_EQ(renderer.render(screen), "\x1b[?25l\x1b[0;97;44m\x1b[2J\x1b[2;3HHi");
    // A few changed cells are sent as cells; an erase would wipe the text.
    screen.moveCursor(5, 1);
    screen.write("  ");
    screen.moveCursor(2, 3);
    screen.write("Ho");
    EXPECT_EQ(renderer.render(screen), "\x1b[2;4Ho");
    screen.clear();
    EXPECT_EQ(renderer.render(screen), "\x1b[2;3H  ");

    // Without bce the erase would show the terminal's own background: every blank is sent.
    ScreenRenderer plain(ColourDepth::sixteen);
    EXPECT_EQ(plain.render(screen).find("\x1b[2J"), std::string::npos);
}

TEST(ScreenRenderer, OnlyAClearIsSentAsAnEraseAndWhatItWipesIsSentAgain) {
    Screen screen;
    ScreenRenderer renderer(ColourDepth::sixteen, true);
    // Blanks written over the display taken over at start are no clear: the display keeps the rest.
    for (int row = 1; row <= 24; ++row) {
        screen.moveCursor(row, 1);
        screen.write(std::string(80, ' '));
    }
    EXPECT_EQ(renderer.render(screen).find("\x1b[2J"), std::string::npos);

    screen.clear();
    for (int row = 1; row <= 20; ++row) {
        screen.moveCursor(row, 1);
        screen.write(std::string(80, 'X'));
    }
    screen.moveCursor(25, 1);
    screen.write("status");
    renderer.render(screen);
    // Row 25 is as it was sent, but the erase wipes it: it is sent again.
    screen.clear();
    screen.moveCursor(25, 1);
    screen.write("status");
    EXPECT_EQ(renderer.render(screen), "\x1b[2J\x1b[25;1Hstatus");
}

// On a page of its own (the alternate screen) the first frame blanks the whole window in grey on
// black before any cell, where the terminal erases in the colours in force with one erase, else
// with blanks written after it; the cells the launcher has not drawn stand on that black and are never
// sent, and only what differs from the blank page is. A redraw blanks it again.
TEST(ScreenRenderer, APageOfItsOwnIsBlankedInThePcsBlackFirst) {
    const std::string grey = platform::attributeSequence(platform::pageAttribute, ColourDepth::sixteen);
    std::string blanks; // a window of 100 columns by 30 rows, written blank
    for (int row = 1; row <= 30; ++row) blanks += "\x1b[" + std::to_string(row) + ";1H" + std::string(100, ' ');
    struct Case {
        const char* what;
        bool eraseFillsBackground;
        std::string blank;
    };
    for (const Case& c : {Case{"bce", true, grey + "\x1b[2J"}, Case{"no bce", false, grey + "\x1b[2J" + blanks}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::blankWindow(30, 100, ColourDepth::sixteen, c.eraseFillsBackground), c.blank);
        ScreenRenderer renderer(ColourDepth::sixteen, c.eraseFillsBackground, true);
        renderer.setWindow(30, 100);
        Screen screen; // taken over: nothing drawn yet
        screen.moveCursor(12, 30);
        screen.write("Varnok"); // in 7 on 0
        screen.moveCursor(13, 30);
        screen.write(" "); // a blank in 7 on 0: what the page shows already
        EXPECT_EQ(renderer.render(screen), "\x1b[?25l" + c.blank + "\x1b[12;30HVarnok");
        EXPECT_EQ(renderer.render(screen), "");
        EXPECT_EQ(renderer.redraw(), "\x1b[?25l" + c.blank + "\x1b[12;30HVarnok");
        // Blanked ahead of the first frame, the page is not blanked again by it.
        ScreenRenderer ahead(ColourDepth::sixteen, c.eraseFillsBackground, true);
        ahead.setWindow(30, 100);
        EXPECT_EQ(ahead.blankPage(), c.blank);
        EXPECT_EQ(ahead.blankPage(), "");
        EXPECT_EQ(ahead.render(screen), "\x1b[?25l\x1b[12;30HVarnok");
    }
    // Without a page of its own, the display's cells stay as found.
    ScreenRenderer onTheDisplay(ColourDepth::sixteen, true);
    EXPECT_EQ(onTheDisplay.blankPage(), "");
    EXPECT_EQ(onTheDisplay.render(Screen{}), "\x1b[?25l");
}

struct AttributeCase {
    unsigned char attribute;
    ColourDepth depth;
    const char* sequence;
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << "attribute " << int(c.attribute); }

class Attribute : public testing::TestWithParam<AttributeCase> {};

TEST_P(Attribute, SelectsThePcColours) {
    EXPECT_EQ(platform::attributeSequence(GetParam().attribute, GetParam().depth), GetParam().sequence);
}

INSTANTIATE_TEST_SUITE_P(Depths, Attribute,
                         testing::Values(AttributeCase{0x06, ColourDepth::trueColour,
                                                       "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
                                         AttributeCase{0x4E, ColourDepth::palette256, "\x1b[0;38;5;227;48;5;124m"},
                                         AttributeCase{0x8A, ColourDepth::palette256, "\x1b[0;5;38;5;83;48;5;16m"},
                                         AttributeCase{0x1F, ColourDepth::sixteen, "\x1b[0;97;44m"},
                                         AttributeCase{0x41, ColourDepth::sixteen, "\x1b[0;34;41m"},
                                         AttributeCase{0x0C, ColourDepth::eight, "\x1b[0;1;31;40m"},
                                         AttributeCase{0xE3, ColourDepth::eight, "\x1b[0;5;36;43m"}));

} // namespace
