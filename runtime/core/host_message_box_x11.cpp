// The on-screen message box: a small fixed-size dialog window on plain Xlib, drawn
// with the program's own VGA 8x16 glyphs, so code page 437 text looks as it does on
// the screen and no font has to be installed. Each box opens its own display
// connection on the calling thread, so any thread may show one while the FreeGLUT
// loop goes on with its own connection.
#include "runtime/core/message_box.h"

#include "runtime/charset/code_page.h"
#include "runtime/charset/glyph_data.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {
// Shows a dialog in its own window and blocks the calling thread until the user answers. The text
// is laid out first, because the window's size comes from the layout; then the window is opened,
// an event loop runs until a key, click or close gives an answer, and the connection is closed.
// Painting and hit testing work from the same unchanging layout, so a click lands on the button
// that was drawn. The thread's display pointer tells the process-wide X error handler which errors
// belong to the box.
constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr int margin = 16;
constexpr int button_width = 64;
constexpr int button_height = 24;
constexpr int button_gap = 16;
// A full line is 76 * 8 = 608 pixels, which with both margins makes 640.
constexpr size_t wrap_column = 76;

// The box's connection on this thread; X errors on it (a focus request that came a
// moment too early, say) are ignored instead of ending the process.
thread_local Display* box_display = nullptr;
// Xlib has one error handler for the whole process, so this is shared by the threads, unlike
// box_display. It is written once, in install_error_handler.
XErrorHandler previous_handler = nullptr;

// Errors on other connections go on to the handler that was installed before, so the rest of the
// program keeps its own error behaviour.
int on_x_error(Display* display, XErrorEvent* event) {
    if (display == box_display) return 0;
    return previous_handler ? previous_handler(display, event) : 0;
}

// A second installation would get on_x_error back as the previous handler, and an error on another
// connection would then call itself without end. call_once prevents that even when two threads
// open their first boxes together.
void install_error_handler() {
    static std::once_flag once;
    std::call_once(once, [] { previous_handler = XSetErrorHandler(on_x_error); });
}

// Starts with one empty line, so empty text still takes up a row. Lines break at the exact column,
// not between words: 80 characters become lines of 76 and 4.
std::vector<std::string> text_lines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        // Tested before the character is added, so a line of exactly 76 characters followed by a
        // newline leaves no extra blank line.
        if (lines.back().size() == wrap_column) lines.emplace_back();
        lines.back() += c;
    }
    return lines;
}

// Sizes and positions are in pixels. A label's index is also the button's number for the focus,
// button_at and button_answer.
struct box_layout {
    std::vector<std::string> lines;
    std::vector<std::string> labels;
    int width = 0;
    int height = 0;
    int buttons_top = 0;
    int first_button_left = 0;
};

box_layout lay_out(std::string_view text, std::string_view title, box_buttons buttons) {
    box_layout layout;
    layout.lines = text_lines(text);
    layout.labels = buttons == box_buttons::ok ? std::vector<std::string>{"OK"}
                                               : std::vector<std::string>{"Yes", "No"};
    size_t longest = 0;
    for (const std::string& line : layout.lines) longest = std::max(longest, line.size());
    // There is one gap fewer than there are buttons: 64 pixels for OK, 2 * 80 - 16 = 144 for Yes
    // and No.
    int buttons_width =
        static_cast<int>(layout.labels.size()) * (button_width + button_gap) - button_gap;
    int content = std::max(static_cast<int>(longest) * cell_width, buttons_width);
    // Wide enough for the window manager to show the whole title beside its buttons.
    int title_width = static_cast<int>(title.size()) * cell_width + 120;
    layout.width = std::max({content + 2 * margin, title_width, 240});
    // One line of text puts the buttons at 16 + 16 + 16 = 48, and the height becomes 48 + 24 + 16
    // = 88.
    layout.buttons_top = margin + static_cast<int>(layout.lines.size()) * cell_height + margin;
    layout.height = layout.buttons_top + button_height + margin;
    layout.first_button_left = (layout.width - buttons_width) / 2;
    return layout;
}

int button_left(const box_layout& layout, size_t index) {
    return layout.first_button_left + static_cast<int>(index) * (button_width + button_gap);
}

// The left and top edges count as inside, the right and bottom edges do not. In a Yes/No box 240
// wide the buttons cover x 48 to 111 and 128 to 191, so a click at 120 falls in the gap and gives
// -1.
int button_at(const box_layout& layout, int x, int y) {
    if (y < layout.buttons_top || y >= layout.buttons_top + button_height) return -1;
    for (size_t i = 0; i < layout.labels.size(); ++i)
        if (x >= button_left(layout, i) && x < button_left(layout, i) + button_width)
            return static_cast<int>(i);
    return -1;
}

// X colours have 16 bits a channel; multiplying by 257 spreads 0 to 255 over the full range, so
// 255 becomes 65535. A colour that cannot be allocated falls back to black.
unsigned long colour(Display* display, unsigned short r, unsigned short g, unsigned short b) {
    XColor c{};
    c.red = static_cast<unsigned short>(r * 257);
    c.green = static_cast<unsigned short>(g * 257);
    c.blue = static_cast<unsigned short>(b * 257);
    Colormap map = DefaultColormap(display, DefaultScreen(display));
    return XAllocColor(display, map, &c) ? c.pixel : BlackPixel(display, DefaultScreen(display));
}

// Holds the connection and what was created on it, with no destructor: each successful open_box
// needs one close_box.
struct box_window {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    unsigned long face = 0, ink = 0, focus_face = 0, focus_ink = 0;
    Atom delete_atom = 0;
};

// One glyph row at a time: every run of set bits becomes one rectangle.
void draw_text(const box_window& box, int left, int top, std::string_view text, unsigned long ink) {
    // The rectangles of the whole string are collected first, so they go out in one call instead
    // of one for each run.
    std::vector<XRectangle> runs;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: a byte above 127 would otherwise index before the
        // table. Byte 0x41 starts at 65 * 16 = 1040.
        const uint8_t* glyph = vga_8x16_glyph_rows + static_cast<uint8_t>(text[i]) * cell_height;
        for (int row = 0; row < cell_height; ++row) {
            int bits = glyph[row];
            for (int column = 0; column < cell_width;) {
                if (!(bits & (0x80 >> column))) {
                    ++column;
                    continue;
                }
                // A row of 0x3C, for example, has columns 2 to 5 set and becomes one rectangle
                // four pixels wide.
                int start = column;
                while (column < cell_width && (bits & (0x80 >> column))) ++column;
                runs.push_back({static_cast<short>(left + static_cast<int>(i) * cell_width + start),
                                static_cast<short>(top + row),
                                static_cast<unsigned short>(column - start), 1});
            }
        }
    }
    XSetForeground(box.display, box.gc, ink);
    if (!runs.empty())
        XFillRectangles(box.display, box.window, box.gc, runs.data(),
                        static_cast<int>(runs.size()));
}

// Repaints everything, background first, so the same call serves an exposed window and a moved
// focus without erasing the old state separately.
void draw(const box_window& box, const box_layout& layout, size_t focused) {
    XSetForeground(box.display, box.gc, box.face);
    XFillRectangle(box.display, box.window, box.gc, 0, 0, static_cast<unsigned>(layout.width),
                   static_cast<unsigned>(layout.height));
    for (size_t i = 0; i < layout.lines.size(); ++i)
        draw_text(box, margin, margin + static_cast<int>(i) * cell_height, layout.lines[i],
                  box.ink);
    for (size_t i = 0; i < layout.labels.size(); ++i) {
        int left = button_left(layout, i);
        bool is_focused = i == focused;
        XSetForeground(box.display, box.gc, is_focused ? box.focus_face : box.face);
        XFillRectangle(box.display, box.window, box.gc, left, layout.buttons_top, button_width,
                       button_height);
        // XDrawRectangle covers one pixel more than the width and height it is given, so one is
        // taken off each to keep the outline inside the button.
        XSetForeground(box.display, box.gc, box.ink);
        XDrawRectangle(box.display, box.window, box.gc, left, layout.buttons_top, button_width - 1,
                       button_height - 1);
        const std::string& label = layout.labels[i];
        // Centres the label: "Yes" is 24 pixels wide and starts (64 - 24) / 2 = 20 pixels into the
        // button.
        int text_left = left + (button_width - static_cast<int>(label.size()) * cell_width) / 2;
        draw_text(box, text_left, layout.buttons_top + (button_height - cell_height) / 2, label,
                  is_focused ? box.focus_ink : box.ink);
    }
    XFlush(box.display);
}

// Xlib takes format 32 data as an array of long, even where long has 64 bits. Atom is an unsigned
// long, so the vector can be passed as it is; an array of 32-bit integers could not.
void set_atom_list(Display* display, Window window, const char* property,
                   const std::vector<const char*>& names) {
    std::vector<Atom> atoms;
    for (const char* name : names) atoms.push_back(XInternAtom(display, name, False));
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

// Sets the title twice: WM_NAME as Latin-1 for window managers that read only that, and
// _NET_WM_NAME as UTF-8 with the full text. In the first, byte 0x82 survives as 0xE9, while a
// line-drawing character turns into a question mark.
void set_title(Display* display, Window window, std::string_view title) {
    std::string latin1;
    for (unsigned char c : title) {
        uint32_t code_point = cp437_to_unicode(c);
        latin1 += code_point < 256 ? static_cast<char>(code_point) : '?';
    }
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
    std::string utf8 = utf8_from_cp437(title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

// Must run before the window is mapped, since window managers read these properties when it first
// appears. An owner of 0 means none: the box is then neither transient nor marked modal.
void set_window_manager_hints(const box_window& box, const box_layout& layout,
                              std::string_view title, bool system_modal, unsigned long owner) {
    Display* display = box.display;
    set_title(display, box.window, title);
    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | PSize | PMinSize | PMaxSize;
    // Equal minimum and maximum sizes ask for a window that cannot be resized, so the layout never
    // has to be computed again.
    size->min_width = size->max_width = size->width = layout.width;
    size->min_height = size->max_height = size->height = layout.height;
    XSetWMNormalHints(display, box.window, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, box.window, hints);
    XFree(hints);
    XClassHint class_hint{const_cast<char*>("quillform"), const_cast<char*>("Quillform")};
    XSetClassHint(display, box.window, &class_hint);
    if (owner) XSetTransientForHint(display, box.window, owner);
    set_atom_list(display, box.window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
    std::vector<const char*> states;
    if (system_modal) states.push_back("_NET_WM_STATE_ABOVE");
    if (owner) states.push_back("_NET_WM_STATE_MODAL");
    // Writing the state property directly works only before mapping; a mapped window has to ask
    // the window manager through a message to the root window.
    if (!states.empty()) set_atom_list(display, box.window, "_NET_WM_STATE", states);
    // With this protocol set, the window manager's close arrives as a ClientMessage in run_box
    // instead of cutting the connection.
    XSetWMProtocols(display, box.window, const_cast<Atom*>(&box.delete_atom), 1);
}

// Fails only when no display can be opened, and then there is nothing to release.
bool open_box(box_window& box, const box_layout& layout, std::string_view title, bool system_modal,
              unsigned long owner) {
    box.display = XOpenDisplay(nullptr);
    if (!box.display) return false;
    // Set before the requests that follow, so that an error from one of them is already recognised
    // as the box's own.
    box_display = box.display;
    install_error_handler();
    int screen = DefaultScreen(box.display);
    box.face = colour(box.display, 170, 170, 170);
    box.ink = colour(box.display, 0, 0, 0);
    box.focus_face = colour(box.display, 0, 0, 170);
    box.focus_ink = colour(box.display, 255, 255, 255);
    // Centres the box; a box larger than the screen would get a negative position, which is raised
    // to 0 when the window is created so that its top left corner stays visible.
    int x = (DisplayWidth(box.display, screen) - layout.width) / 2;
    int y = (DisplayHeight(box.display, screen) - layout.height) / 2;
    box.window = XCreateSimpleWindow(box.display, RootWindow(box.display, screen), std::max(x, 0),
                                     std::max(y, 0), static_cast<unsigned>(layout.width),
                                     static_cast<unsigned>(layout.height), 0, box.ink, box.face);
    box.delete_atom = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
    set_window_manager_hints(box, layout, title, system_modal, owner);
    // Events are selected before the window is mapped; otherwise the first Expose and
    // VisibilityNotify could be missed, leaving the box unpainted and without focus.
    XSelectInput(box.display, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                     StructureNotifyMask | VisibilityChangeMask);
    box.gc = XCreateGC(box.display, box.window, 0, nullptr);
    XMapRaised(box.display, box.window);
    XFlush(box.display);
    return true;
}

// The connection goes last, because the other two calls need it. box_display is cleared only after
// that, so errors that arrive while closing are still ignored.
void close_box(box_window& box) {
    if (box.gc) XFreeGC(box.display, box.gc);
    XDestroyWindow(box.display, box.window);
    XCloseDisplay(box.display);
    box_display = nullptr;
}

// What a key does in the box.
enum class key_effect : uint8_t { nothing, answer, move_focus, press_focused };
struct key_action_result {
    key_effect effect = key_effect::nothing;
    box_answer answer = box_answer::ok; // with key_effect::answer
};

// Knows nothing of the focus: Return stands for the first button and Escape for No, or OK in an OK
// box, while the focused button is left to run_box through press_focused. The letters count only
// in a Yes/No box.
key_action_result key_action(KeySym symbol, box_buttons buttons) {
    bool yes_no = buttons == box_buttons::yes_no;
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter: return {key_effect::answer, yes_no ? box_answer::yes : box_answer::ok};
    case XK_Escape: return {key_effect::answer, yes_no ? box_answer::no : box_answer::ok};
    case XK_y:
    case XK_Y:
        return yes_no ? key_action_result{key_effect::answer, box_answer::yes}
                      : key_action_result{};
    case XK_n:
    case XK_N:
        return yes_no ? key_action_result{key_effect::answer, box_answer::no} : key_action_result{};
    // These keys share one effect because with at most two buttons a step forward and a step back
    // reach the same one.
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_Left:
    case XK_Right: return {key_effect::move_focus};
    case XK_space: return {key_effect::press_focused};
    default: return {};
    }
}

// Depends on the label order set in lay_out, with Yes before No; changing one means changing the
// other.
box_answer button_answer(box_buttons buttons, size_t index) {
    if (buttons == box_buttons::ok) return box_answer::ok;
    return index == 0 ? box_answer::yes : box_answer::no;
}

// Leaves the loop only with an answer and sleeps in XNextEvent in between. The focus starts on the
// first button.
box_answer run_box(box_window& box, const box_layout& layout, box_buttons buttons) {
    size_t focused = 0;
    int pressed = -1;
    for (;;) {
        XEvent event;
        XNextEvent(box.display, &event);
        switch (event.type) {
        case Expose:
            // The count tells how many Expose events still follow, so only the last of a series
            // triggers the full repaint.
            if (event.xexpose.count == 0) draw(box, layout, focused);
            break;
        // Focusing a window that is not viewable is an X error, so the request waits for this
        // event instead of following the mapping directly. It is repeated whenever the visibility
        // changes.
        case VisibilityNotify:
            // Viewable now: take the focus, which a window manager may not give us.
            XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
            break;
        case KeyPress: {
            key_action_result action = key_action(XLookupKeysym(&event.xkey, 0), buttons);
            if (action.effect == key_effect::answer) return action.answer;
            if (action.effect == key_effect::move_focus) {
                // With the single OK button the remainder is 0, so the focus stays where it is.
                focused = (focused + 1) % layout.labels.size();
                draw(box, layout, focused);
            }
            if (action.effect == key_effect::press_focused) return button_answer(buttons, focused);
            break;
        }
        // Remembers the button under the pointer, or -1 when the press falls elsewhere; nothing is
        // answered yet.
        case ButtonPress:
            if (event.xbutton.button == Button1)
                pressed = button_at(layout, event.xbutton.x, event.xbutton.y);
            break;
        // Counts as a click only if the pointer is still on the button where it was pressed, so
        // sliding off before letting go cancels it.
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressed >= 0 &&
                pressed == button_at(layout, event.xbutton.x, event.xbutton.y))
                return button_answer(buttons, static_cast<size_t>(pressed));
            pressed = -1;
            break;
        case ClientMessage:
            // A window-manager close answers an OK box; a Yes/No box must be answered
            // by its buttons, since a close could otherwise pass for Yes.
            if (static_cast<Atom>(event.xclient.data.l[0]) == box.delete_atom &&
                buttons == box_buttons::ok)
                return box_answer::ok;
            break;
        default: break;
        }
    }
}
} // namespace

// False means that no display could be opened; the answer is then left untouched, so the caller
// must check the result before using it.
bool show_message_window(std::string_view text, std::string_view title, box_buttons buttons,
                         bool system_modal, unsigned long owner, box_answer& answer) {
    box_layout layout = lay_out(text, title, buttons);
    box_window box;
    if (!open_box(box, layout, title, system_modal, owner)) return false;
    answer = run_box(box, layout, buttons);
    close_box(box);
    return true;
}
