// The libvterm screen of an 80x25 terminal: see vterm_screen.h.
#include "support/vterm_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/host/cp437.h"

namespace testing_support {

namespace {

// xterm's default colours for palette entries 0..15.
constexpr std::array<Rgb, 16> xtermPalette{{
    {0x00, 0x00, 0x00},
    {0xCD, 0x00, 0x00},
    {0x00, 0xCD, 0x00},
    {0xCD, 0xCD, 0x00},
    {0x00, 0x00, 0xEE},
    {0xCD, 0x00, 0xCD},
    {0x00, 0xCD, 0xCD},
    {0xE5, 0xE5, 0xE5},
    {0x7F, 0x7F, 0x7F},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x5C, 0x5C, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// The 256-colour palette: xterm's 16, the 6x6x6 cube, the 24 greys.
// (libvterm's own cube uses other levels.)
Rgb paletteColour(int index) {
    // The index must lie in 0..255, as no range is checked here; the callers pass 0..15 from the
    // constructor's loop or libvterm's one-byte index.
    if (index < 16) return xtermPalette[static_cast<size_t>(index)];
    if (index < 232) {
        static constexpr std::uint8_t levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
        // The cube counts red in steps of 36, green in steps of 6 and blue in steps of 1. Index
        // 208 gives i = 192: 192 / 36 = 5, 32 % 6 = 2, 192 % 6 = 0, so #FF8700.
        const int i = index - 16;
        return Rgb{levels[i / 36], levels[(i / 6) % 6], levels[i % 6]};
    }
    // The greys rise by 10 from 8: index 232 gives 8, 244 gives 128 and 255 gives 238, so the sum
    // fits in a byte.
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
}

VTermColor vtermRgb(Rgb c) {
    VTermColor color;
    vterm_color_rgb(&color, c.r, c.g, c.b);
    return color;
}

void checkPosition(int row, int col) {
    if (row < 1 || row > screenRows || col < 1 || col > screenCols) {
        throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " + std::to_string(col));
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    // Exactly '#', six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return out << text;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
    return out << "(row " << position.row << ", col " << position.col << ")";
}

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    out << "'" << cell.text << "' fg " << cell.fg;
    if (cell.fgIndex) out << " [" << *cell.fgIndex << "]";
    if (cell.fgDefault) out << " (default)";
    out << " bg " << cell.bg;
    if (cell.bgIndex) out << " [" << *cell.bgIndex << "]";
    if (cell.bgDefault) out << " (default)";
    if (cell.bold) out << " bold";
    if (cell.underline) out << " underline";
    if (cell.blink) out << " blink";
    if (cell.reverse) out << " reverse";
    return out;
}

struct VtermScreen::State {
    // The state owns the terminal; `screen` belongs to it and is freed with it, so the destructor
    // releases only `vt`. It is still null there when vterm_new failed.
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool cursorVisible = true;
    int bells = 0;
    // Query answers and encoded keys share this buffer in the order libvterm emits them, until
    // takeAnswers() empties it.
    std::string answers;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (vt) vterm_free(vt);
    }

    // libvterm passes back the `user` pointer given at registration, here the State. Properties
    // other than cursor visibility are accepted and ignored; returning 1 marks them as handled.
    static int onSetTermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) {
            static_cast<State*>(user)->cursorVisible = value->boolean != 0;
        }
        return 1;
    }
    static int onBell(void* user) {
        ++static_cast<State*>(user)->bells;
        return 1;
    }
    static void onOutput(const char* bytes, size_t length, void* user) {
        static_cast<State*>(user)->answers.append(bytes, length);
    }
};

VtermScreen::VtermScreen() : state_(std::make_unique<State>()) {
    // libvterm keeps the pointer to this table rather than a copy, so it must outlive the
    // terminal. Being static, it is built once and shared by all instances.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = &State::onSetTermProp;
        c.bell = &State::onBell;
        return c;
    }();
    state_->vt = vterm_new(screenRows, screenCols);
    if (!state_->vt) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(state_->vt, 1);
    // The callbacks get the address of the heap-allocated State, not of the VtermScreen. Moving
    // the VtermScreen hands over the same State, so the registered pointers stay valid.
    vterm_output_set_callback(state_->vt, &State::onOutput, state_.get());
    state_->screen = vterm_obtain_screen(state_->vt);
    vterm_screen_set_callbacks(state_->screen, &callbacks, state_.get());
    // Without this libvterm ignores the switch to the alternate screen, and a full-screen program
    // would draw over the normal one.
    vterm_screen_enable_altscreen(state_->screen, 1);

    VTermState* vstate = vterm_obtain_state(state_->vt);
    for (int i = 0; i < 16; ++i) { // (libvterm takes only these; cell() maps the rest)
        const VTermColor color = vtermRgb(paletteColour(i));
        vterm_state_set_palette_color(vstate, i, &color);
    }
    const VTermColor defaultFg = vtermRgb(xtermPalette[7]);
    const VTermColor defaultBg = vtermRgb(xtermPalette[0]);
    vterm_state_set_default_colors(vstate, &defaultFg, &defaultBg);
    // libvterm's screen needs a reset before its first use; the 1 asks for a hard one, which also
    // clears the cells.
    vterm_screen_reset(state_->screen, 1);
}

VtermScreen::~VtermScreen() = default;
VtermScreen::VtermScreen(VtermScreen&&) noexcept = default;
VtermScreen& VtermScreen::operator=(VtermScreen&&) noexcept = default;

void VtermScreen::write(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(state_->vt, bytes.data(), bytes.size());
}

void VtermScreen::encodeKey(VTermKey key, VTermModifier modifiers) { vterm_keyboard_key(state_->vt, key, modifiers); }

void VtermScreen::encodeChar(char32_t ch, VTermModifier modifiers) {
    vterm_keyboard_unichar(state_->vt, static_cast<uint32_t>(ch), modifiers);
}

// The exchange empties the buffer while returning it, so no byte is handed out twice.
std::string VtermScreen::takeAnswers() { return std::exchange(state_->answers, std::string()); }

Cell VtermScreen::cell(int row, int col) const {
    checkPosition(row, col);
    VTermScreenCell raw{};
    // libvterm counts rows and columns from 0, the interface from 1: cell(1, 1) reads position {0,
    // 0}.
    vterm_screen_get_cell(state_->screen, VTermPos{row - 1, col - 1}, &raw);

    Cell cell;
    if (raw.chars[0] == 0xFFFFFFFFu) {
        // The right half of a double-width character.
        cell.text.clear();
        cell.ch = 0;
        cell.width = 0;
    } else if (raw.chars[0] != 0) {
        cell.text.clear();
        // The list ends at a zero or when the array is full. An "e" with a combining acute accent
        // holds 0x65, 0x301, 0: `text` becomes three UTF-8 bytes, `ch` stays U+0065.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
            cell.text += platform::encodeUtf8(static_cast<char32_t>(raw.chars[i]));
        }
        cell.ch = static_cast<char32_t>(raw.chars[0]);
        cell.width = raw.width;
    }

// GCC 12 sees the palette's 3-byte result written into the one-byte index field of the
// colour union and warns of an overflow that cannot happen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    auto resolve = [this](VTermColor color, Rgb& rgb, std::optional<int>& index, bool& isDefault, bool foreground) {
        // The default flag must be read before the conversion below, which turns the colour into
        // plain RGB and drops it. `color` is a copy, so the raw cell stays as it was.
        isDefault = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color);
        if (!isDefault && VTERM_COLOR_IS_INDEXED(&color)) {
            // An indexed colour goes through paletteColour() instead of libvterm's conversion, so
            // that 16..255 get xterm's values.
            const int entry = color.indexed.idx;
            index = entry;
            rgb = paletteColour(entry);
            return;
        }
        // Default colours and those sent as RGB arrive here; their index stays empty.
        vterm_screen_convert_color_to_rgb(state_->screen, &color);
        rgb = Rgb{color.rgb.red, color.rgb.green, color.rgb.blue};
    };
    resolve(raw.fg, cell.fg, cell.fgIndex, cell.fgDefault, true);
    resolve(raw.bg, cell.bg, cell.bgIndex, cell.bgDefault, false);
#pragma GCC diagnostic pop
    cell.bold = raw.attrs.bold != 0;
    cell.underline = raw.attrs.underline != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    return cell;
}

std::string VtermScreen::rowText(int row) const {
    std::string line = text(row, 1, screenCols);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased. Spaces the program wrote at the end go as well.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string VtermScreen::text(int row, int col, int count) const {
    checkPosition(row, col);
    // The last cell is checked too, so a range never runs into the next row: text(1, 79, 3) would
    // end at column 81 and throws. A count of 0 checks only the start and gives an empty string.
    checkPosition(row, col + std::max(count, 1) - 1);
    std::string result;
    // The right half of a double-width character adds nothing, so such a character appears once
    // and the result can hold fewer characters than `count`.
    for (int c = col; c < col + count; ++c) result += cell(row, c).text;
    return result;
}

std::string VtermScreen::screenText() const {
    std::string result;
    for (int row = 1; row <= screenRows; ++row) {
        if (row > 1) result += '\n';
        result += rowText(row);
    }
    return result;
}

// The search runs over rows already stripped of trailing blanks, so a needle ending in spaces
// matches only where something follows them in the row.
bool VtermScreen::contains(std::string_view needle) const { return screenText().find(needle) != std::string::npos; }

std::string VtermScreen::dump() const {
    std::ostringstream out;
    out << "screen (cursor at " << cursor() << (cursorVisible() ? ", shown" : ", hidden") << "):";
    for (int row = 1; row <= screenRows; ++row) {
        out << '\n' << std::setw(2) << row << '|' << rowText(row);
    }
    return out.str();
}

Position VtermScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(state_->vt), &pos);
    return Position{pos.row + 1, pos.col + 1};
}

bool VtermScreen::cursorVisible() const { return state_->cursorVisible; }

int VtermScreen::bellCount() const { return state_->bells; }

} // namespace testing_support
