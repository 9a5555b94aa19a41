// The boxes drawn inside the editor: the message box (wrapping, answers by
// mouse and keys, nothing below takes clicks) and the file chooser (folders
// and filtered files, navigation by mouse and keys, open and save names, the
// replace question, cancelling, scrolling long lists).
#include "TestBitmaps.h"

#include "gui/FileChooserView.h"
#include "gui/Font.h"
#include "gui/Frame.h"
#include "gui/KickButton.h"
#include "gui/MessageBoxView.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

using namespace gui;
namespace fs = std::filesystem;

namespace {

// Builds a key event and hands it to the frame's keyDown; the character stays 0 for keys such as
// Enter or the arrows.
void key(Frame& f, Key k, char32_t c = 0)
{
    KeyEvent e;
    e.key = k;
    e.character = c;
    f.keyDown(e);
}

// Each byte becomes its own character event, which is why the names typed in these tests are plain
// ASCII.
void type(Frame& f, std::string_view text)
{
    for (char c : text)
        key(f, Key::character, char32_t(c));
}

// Integer midpoint of a rectangle; for an odd width or height it falls half a pixel toward the
// left or top.
Point middle(const Rect& r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }

void clickAt(Frame& f, const Rect& r)
{
    const Point p = middle(r);
    guitest::click(f, p.x, p.y);
}

// A full click, then a second press at the same point with its last argument true, then a release;
// the folder and file tests rely on this sequence counting as a double click.
void doubleClickAt(Frame& f, const Rect& r)
{
    const Point p = middle(r);
    guitest::click(f, p.x, p.y);
    guitest::press(f, p.x, p.y, 0, true);
    guitest::release(f, p.x, p.y);
}

// --- Message box -----------------------------------------------------------------------

struct BoxFixture {
    // Matches the 650 by 500 size that the layout tests check the box against.
    Frame frame{650, 500};
    // The frame only gets a raw pointer through setModalView, so the destructor body clears the
    // modal view before this member is destroyed.
    std::unique_ptr<MessageBoxView> box;
    // Records each button index the box reports; the tests require exactly one entry, which shows
    // the box answers once and then stops.
    std::vector<int> answers;

    // The callback captures this, so a fixture must stay where it was built. redrawDirty lays out
    // and paints the box before any test reads its rectangles or lines.
    BoxFixture(std::string text, std::vector<std::string> buttons)
    {
        box = std::make_unique<MessageBoxView>(frame.size(), std::move(text), std::move(buttons),
                                               [this](int b) { answers.push_back(b); });
        frame.setModalView(box.get(), nullptr);
        frame.redrawDirty();
    }
    ~BoxFixture() { frame.clearModalView(); }
};

// Every wrapped line must measure at most 200 pixels in the normal font. The lines are joined with
// no separator, so "exist!Second paragraph" shows the newline ended a line. The 80-letter word
// reappearing whole shows it was split across lines with nothing dropped.
TEST(MessageBoxView, WrapsBetweenWordsAtLineBreaksAndInsideOverlongWords)
{
    const Font font = Font::normal();
    const std::string longWord(80, 'w');
    const auto lines = MessageBoxView::wrap("The file at \"/home/user/a rather long folder name/OrvandelSelvarine "
                                            "Manual.pdf\" doesn't exist!\nSecond paragraph " + longWord,
                                            200);
    ASSERT_GE(lines.size(), 4u);
    for (const auto& line : lines)
        EXPECT_LE(font.textWidth(line), 200) << line;
    EXPECT_EQ(lines.front().rfind("The file at", 0), 0u);
    // Nothing is lost: the words come back in order.
    std::string joined;
    for (const auto& line : lines)
        joined += line;
    EXPECT_NE(joined.find(longWord), std::string::npos);
    EXPECT_NE(joined.find("exist!Second paragraph"), std::string::npos) << "the line break starts a new line";
}

// A 3000-letter word forces the widest and tallest box. The OK button must start below all the
// wrapped lines, at least line count times line height under the box top, and still end inside the
// box.
TEST(MessageBoxView, BoxFitsTheWindowAndTheTextFitsTheBox)
{
    BoxFixture f(std::string(3000, 'x') + " end", {"OK"});
    EXPECT_TRUE(f.frame.size().contains(f.box->box().topLeft()));
    EXPECT_LE(f.box->box().right, 650);
    EXPECT_LE(f.box->box().bottom, 500);
    const Rect ok = f.box->buttonRect(0);
    EXPECT_GE(ok.top, f.box->box().top + int(f.box->lines().size()) * Font::normal().lineHeight());
    EXPECT_LE(ok.bottom, f.box->box().bottom);
}

// Compares the highest byte of the packed pixel at (5, 5), outside the box, on a white background.
// The shade must lower it but not to zero.
TEST(MessageBoxView, ShadesTheWindowAroundTheBox)
{
    Frame frame(650, 500);
    frame.setBackground(guitest::solid(650, 500, colors::white));
    frame.redrawDirty();
    const std::uint32_t before = frame.image().pixel(5, 5);
    MessageBoxView box(frame.size(), "Shade", {"OK"}, [](int) {});
    frame.setModalView(&box, nullptr);
    frame.redrawDirty();
    const std::uint32_t after = frame.image().pixel(5, 5);
    EXPECT_LT(after >> 24, before >> 24) << "darker outside the box";
    EXPECT_GT(after >> 24, 0u) << "but the editor still shows through";
    frame.clearModalView();
}

// Enter gives button 0 and Escape the last button, so with a single OK both give 0. Right moves
// the focus to button 1 before Enter. A second Enter after the answer must not add another.
TEST(MessageBoxView, AnswersByClickEnterAndEscape)
{
    struct Case {
        std::vector<std::string> buttons;
        std::string gesture; // "click N", "enter", "escape", "right enter"
        int answer;
    };
    const Case cases[] = {
        {{"OK"}, "click 0", 0},    {{"OK"}, "enter", 0},          {{"OK"}, "escape", 0},
        {{"Yes", "No"}, "click 1", 1}, {{"Yes", "No"}, "enter", 0}, {{"Yes", "No"}, "escape", 1},
        {{"Yes", "No"}, "right enter", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture + " with " + std::to_string(c.buttons.size()) + " buttons");
        BoxFixture f("Question?", c.buttons);
        // For "click N", substr(6) skips "click " and leaves the index.
        if (c.gesture.rfind("click", 0) == 0)
            clickAt(f.frame, f.box->buttonRect(std::stoi(c.gesture.substr(6))));
        else if (c.gesture == "enter")
            key(f.frame, Key::enter);
        else if (c.gesture == "escape")
            key(f.frame, Key::escape);
        else {
            key(f.frame, Key::right);
            key(f.frame, Key::enter);
        }
        ASSERT_EQ(f.answers.size(), 1u);
        EXPECT_EQ(f.answers[0], c.answer);
        // Told once only.
        key(f.frame, Key::enter);
        EXPECT_EQ(f.answers.size(), 1u);
    }
}

// The press lands on OK, but the release happens at (5, 5) outside the button, so no answer may
// come.
TEST(MessageBoxView, PressOnAButtonReleasedElsewhereDoesNotAnswer)
{
    BoxFixture f("Text", {"OK"});
    const Point p = middle(f.box->buttonRect(0));
    guitest::press(f.frame, p.x, p.y);
    guitest::move(f.frame, 5, 5);
    guitest::release(f.frame, 5, 5);
    EXPECT_TRUE(f.answers.empty());
}

// The first button lies under the box's text and the second is in a corner outside the box. Both
// clicks, at (320, 250) and (10, 10), must reach neither the buttons nor the box. After
// clearModalView the same corner click reaches its button. The void casts only keep the two
// pointers from being reported as unused.
TEST(MessageBoxView, ControlsBelowTakeNoClicksWhileItIsUp)
{
    Frame frame(650, 500);
    guitest::RecordingListener listener;
    // A button under the box's text and one in a corner outside the box.
    auto* under = frame.add(std::make_unique<KickButton>(Rect{300, 240, 350, 260}, &listener, 1,
                                                         guitest::solid(50, 40, {200, 0, 0, 255})));
    auto* corner = frame.add(std::make_unique<KickButton>(Rect{0, 0, 40, 40}, &listener, 2,
                                                          guitest::solid(40, 80, {0, 200, 0, 255})));
    std::vector<int> answers;
    MessageBoxView box(frame.size(), "Blocking", {"OK"}, [&](int b) { answers.push_back(b); });
    frame.setModalView(&box, nullptr);
    guitest::click(frame, 320, 250);
    guitest::click(frame, 10, 10);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_TRUE(answers.empty());
    frame.clearModalView();
    guitest::click(frame, 10, 10);
    EXPECT_FALSE(listener.log.empty()) << "the controls work again once the box is down";
    (void)under;
    (void)corner;
}

// --- File chooser ----------------------------------------------------------------------------

// A folder of the test process: sub-folders, matching and other files, hidden ones.
struct ChooserFixture {
    // The process id and the test name keep the folder apart from other runs. current_test_info is
    // read here, so this fixture can only be built while a test is running.
    fs::path root = fs::temp_directory_path() /
                    ("selvarine-chooser-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Frame frame{650, 500};
    std::unique_ptr<FileChooserView> chooser;
    std::vector<std::optional<std::string>> answers;

    // remove_all first clears anything left by an earlier run. The files cover a lowercase match,
    // an uppercase extension, a file the filter rejects, a hidden match and a match one folder
    // down.
    ChooserFixture()
    {
        fs::remove_all(root);
        for (const char* folder : {"Amps", "banks", ".hidden"})
            fs::create_directories(root / folder);
        for (const char* file : {"clean.sxp", "Lead.SXP", "notes.txt", "crunch.sxp", ".secret.sxp", "Amps/deep.sxp"})
            std::ofstream(root / file) << "x";
    }
    // Tears down in order: the frame stops pointing at the chooser, the chooser is destroyed, and
    // only then is the folder removed.
    ~ChooserFixture()
    {
        frame.clearModalView();
        chooser.reset();
        fs::remove_all(root);
    }
    // The options are, in order: title, filter description, pattern, default extension, save mode
    // and start folder; an empty folder means root. A second call replaces the chooser and its
    // modal view.
    void open(bool save, fs::path folder = {})
    {
        FileChooserView::Options o{save ? "Save Preset" : "Load Preset", "D-OrvandelSelvarine Preset (*.sxp)",
                                   "*.sxp", "sxp", save, folder.empty() ? root : folder};
        chooser = std::make_unique<FileChooserView>(frame.size(), o,
                                                    [this](std::optional<std::string> p) { answers.push_back(p); });
        frame.setModalView(chooser.get(), nullptr);
        frame.redrawDirty();
    }
    // Folder entries get a trailing "/" so the expected lists can tell folders from files.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : chooser->entries())
            out.push_back(e.folder ? e.name + "/" : e.name);
        return out;
    }
    // Linear search for an exact name; returns -1 when the name is not listed.
    int row(const std::string& name) const
    {
        for (int i = 0; i < int(chooser->entries().size()); ++i)
            if (chooser->entries()[std::size_t(i)].name == name)
                return i;
        return -1;
    }
};

// "*" also matches the empty name and ".sxp", but "sxp" lacks the dot. "?" takes one whole UTF-8
// character, so the two-byte Omega counts once. Case folding applies only to ASCII letters, so
// lowercase alpha does not match uppercase Alpha.
TEST(FileChooserView, GlobPatternsIgnoreCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"clean.sxp", "*.sxp", true}, {"CLEAN.SXP", "*.sxp", true}, {"clean.sxpx", "*.sxp", false},
        {"clean.sxb", "*.sxp", false}, {".sxp", "*.sxp", true},      {"a.b.wav", "*.wav", true},
        {"x1.wav", "x?.wav", true},    {"x12.wav", "x?.wav", false}, {"anything", "*", true},
        {"", "*", true},               {"sxp", "*.sxp", false},
        {"x\xce\xa9.wav", "x?.wav", true}, // '?' stands for one whole character
        {"\xce\x91\xce\x92.SXP", "*.sxp", true}, {"\xce\x91.wav", "\xce\x91*", true},
        {"\xce\xb1.wav", "\xce\x91*", false}, // only ASCII letters ignore case
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileChooserView::matches(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// Folders come first, then files ordered regardless of case (clean, crunch, Lead). Dot-named
// entries are hidden, notes.txt fails the filter, and five rows fit without scrolling.
TEST(FileChooserView, ListsFoldersFirstThenMatchingFilesHiddenOnesLeftOut)
{
    ChooserFixture f;
    f.open(false);
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"Amps/", "banks/", "clean.sxp", "crunch.sxp", "Lead.SXP"}));
    EXPECT_FALSE(f.chooser->scrolls());
}

// Going up must select the folder just left, here Amps, and navigation alone must never answer.
TEST(FileChooserView, FoldersOpenByDoubleClickAndUpComesBackWithTheFolderSelected)
{
    ChooserFixture f;
    f.open(false);
    doubleClickAt(f.frame, f.chooser->rowRect(f.row("Amps")));
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root / "Amps"));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"deep.sxp"}));
    clickAt(f.frame, f.chooser->upButtonRect());
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root));
    EXPECT_EQ(f.chooser->selected(), f.row("Amps"));
    EXPECT_TRUE(f.answers.empty());
}

// A single click only fills the name field; OK then answers with the canonical path. The
// double-click case uses a fresh fixture so no answer from the first part is counted.
TEST(FileChooserView, OpenTakesAClickedFileWithOkOrADoubleClickedOne)
{
    ChooserFixture f;
    f.open(false);
    clickAt(f.frame, f.chooser->rowRect(f.row("crunch.sxp")));
    EXPECT_EQ(f.chooser->name(), "crunch.sxp");
    EXPECT_TRUE(f.answers.empty());
    clickAt(f.frame, f.chooser->okButtonRect());
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0], (fs::canonical(f.root) / "crunch.sxp").string());

    ChooserFixture g;
    g.open(false);
    doubleClickAt(g.frame, g.chooser->rowRect(g.row("Lead.SXP")));
    ASSERT_EQ(g.answers.size(), 1u);
    EXPECT_EQ(g.answers[0], (fs::canonical(g.root) / "Lead.SXP").string());
}

// A missing name is not answered; the status line names it instead. Eleven backspaces, character
// 8, erase "missing.sxp" letter by letter. A typed relative path is resolved against the current
// folder.
TEST(FileChooserView, OpenRefusesANameThatIsNotThereAndTakesTypedPaths)
{
    ChooserFixture f;
    f.open(false);
    type(f.frame, "missing.sxp");
    key(f.frame, Key::enter);
    EXPECT_TRUE(f.answers.empty());
    EXPECT_NE(f.chooser->status().find("missing.sxp"), std::string::npos);
    // Backspace all of it, then a path relative to the folder.
    for (int i = 0; i < 11; ++i)
        key(f.frame, Key::character, 8);
    EXPECT_EQ(f.chooser->name(), "");
    type(f.frame, "Amps/deep.sxp");
    key(f.frame, Key::enter);
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0], (fs::canonical(f.root) / "Amps/deep.sxp").string());
}

// In save mode, Enter on a folder's name opens that folder and empties the name field.
TEST(FileChooserView, TypingAFolderNameOpensIt)
{
    ChooserFixture f;
    f.open(true);
    type(f.frame, "banks");
    key(f.frame, Key::enter);
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root / "banks"));
    EXPECT_EQ(f.chooser->name(), "");
    EXPECT_TRUE(f.answers.empty());
}

// The default extension is added only to a name without one, and the existence check runs on the
// name with the extension added. So "clean" finds clean.sxp and asks first, while "other.txt"
// keeps its own extension.
TEST(FileChooserView, SaveAddsTheDefaultExtensionBeforeLookingForAnExistingFile)
{
    struct Case {
        std::string typed;
        std::string saved; // "" when the replace question comes up
    };
    const Case cases[] = {
        {"new", "new.sxp"},           // extension added, no such file
        {"new.sxp", "new.sxp"},       // typed with it
        {"other.txt", "other.txt"},   // an extension of its own stays
        {"clean", ""},                // clean.sxp exists: asked first
        {"Amps/deep", ""},            // in a sub-folder, exists
        {"notes.txt", ""},            // exists with its own extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ChooserFixture f;
        f.open(true);
        type(f.frame, c.typed);
        key(f.frame, Key::enter);
        if (!c.saved.empty()) {
            EXPECT_EQ(f.chooser->question(), nullptr);
            ASSERT_EQ(f.answers.size(), 1u);
            EXPECT_EQ(f.answers[0], (fs::canonical(f.root) / c.saved).string());
        } else {
            ASSERT_NE(f.chooser->question(), nullptr);
            EXPECT_TRUE(f.answers.empty());
        }
    }
}

// While the question is up, Cancel is ignored. Button 1 ("No") and Escape both close the question
// with no answer; Enter raises it again, and button 0 ("Yes") saves.
TEST(FileChooserView, ReplaceQuestionNoReturnsToTheChooserYesSaves)
{
    ChooserFixture f;
    f.open(true);
    type(f.frame, "clean");
    key(f.frame, Key::enter);
    MessageBoxView* q = f.chooser->question();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text(), "\"clean.sxp\" already exists.\nDo you want to replace it?");
    // While asked, the list takes no clicks.
    clickAt(f.frame, f.chooser->cancelButtonRect());
    EXPECT_TRUE(f.answers.empty());
    ASSERT_NE(f.chooser->question(), nullptr);
    clickAt(f.frame, q->buttonRect(1)); // "No"
    EXPECT_EQ(f.chooser->question(), nullptr);
    EXPECT_TRUE(f.answers.empty());
    // Escape on the question is "No" as well; Enter is "Yes".
    key(f.frame, Key::enter);
    ASSERT_NE(f.chooser->question(), nullptr);
    key(f.frame, Key::escape);
    EXPECT_EQ(f.chooser->question(), nullptr);
    EXPECT_TRUE(f.answers.empty());
    key(f.frame, Key::enter);
    clickAt(f.frame, f.chooser->question()->buttonRect(0)); // "Yes"
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0], (fs::canonical(f.root) / "clean.sxp").string());
}

// Cancel and Escape each answer once with an empty optional, even with a name already typed.
TEST(FileChooserView, CancelAndEscapeAnswerNothing)
{
    for (bool escape : {false, true}) {
        ChooserFixture f;
        f.open(true);
        type(f.frame, "new");
        if (escape)
            key(f.frame, Key::escape);
        else
            clickAt(f.frame, f.chooser->cancelButtonRect());
        ASSERT_EQ(f.answers.size(), 1u);
        EXPECT_FALSE(f.answers[0].has_value());
    }
}

// With nothing selected, the first Down selects row 0. Right and Enter open a selected folder, and
// Left goes up with that folder reselected. End picks deep.sxp, the only entry inside Amps, and
// Enter answers with it.
TEST(FileChooserView, ArrowKeysWalkTheListAndTheFolders)
{
    ChooserFixture f;
    f.open(false);
    key(f.frame, Key::down); // Amps/
    key(f.frame, Key::down); // banks/
    EXPECT_EQ(f.chooser->selected(), 1);
    EXPECT_EQ(f.chooser->name(), "") << "a folder does not go into the name";
    key(f.frame, Key::down); // clean.sxp
    EXPECT_EQ(f.chooser->name(), "clean.sxp");
    key(f.frame, Key::home);
    key(f.frame, Key::right); // into Amps
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root / "Amps"));
    key(f.frame, Key::left); // back up, Amps selected
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root));
    EXPECT_EQ(f.chooser->selected(), 0);
    key(f.frame, Key::enter); // Enter on a selected folder opens it
    EXPECT_EQ(f.chooser->folder(), fs::canonical(f.root / "Amps"));
    key(f.frame, Key::end);
    key(f.frame, Key::enter);
    ASSERT_EQ(f.answers.size(), 1u);
    EXPECT_EQ(f.answers[0], (fs::canonical(f.root) / "Amps/deep.sxp").string());
}

// The 60 extra files plus the 5 fixture entries make 65 rows, more than fit. End scrolls so the
// last row is at the bottom, and rows out of view get empty rectangles. Page Up moves by one
// screen of rows, one wheel step down scrolls three rows, and a click on the bar below the thumb
// moves one page.
TEST(FileChooserView, LongListsScrollByKeysWheelAndBar)
{
    ChooserFixture f;
    for (int i = 0; i < 60; ++i)
        std::ofstream(f.root / ("preset" + std::to_string(100 + i) + ".sxp")) << "x";
    f.open(false);
    ASSERT_TRUE(f.chooser->scrolls());
    const int count = int(f.chooser->entries().size());
    key(f.frame, Key::end);
    EXPECT_EQ(f.chooser->selected(), count - 1);
    EXPECT_EQ(f.chooser->firstVisible(), count - f.chooser->visibleRows());
    EXPECT_FALSE(f.chooser->rowRect(count - 1).empty());
    EXPECT_TRUE(f.chooser->rowRect(0).empty());
    key(f.frame, Key::pageUp);
    EXPECT_EQ(f.chooser->selected(), count - 1 - f.chooser->visibleRows());
    key(f.frame, Key::home);
    EXPECT_EQ(f.chooser->firstVisible(), 0);
    const Point inList = middle(f.chooser->listRect());
    guitest::wheel(f.frame, inList.x, inList.y, -1.0f);
    EXPECT_EQ(f.chooser->firstVisible(), 3);
    // A click on the bar below the thumb goes a page down.
    const Rect list = f.chooser->listRect();
    guitest::click(f.frame, list.right - 4, list.bottom - 4);
    EXPECT_EQ(f.chooser->firstVisible(), 3 + f.chooser->visibleRows());
    // Every row in view lies inside the list.
    for (int i = f.chooser->firstVisible(); i < f.chooser->firstVisible() + f.chooser->visibleRows(); ++i) {
        const Rect r = f.chooser->rowRect(i);
        EXPECT_EQ(r.intersection(list), r);
    }
}

// A start folder that does not exist is replaced by an existing directory. The box and each of its
// controls must lie inside the 650 by 500 window.
TEST(FileChooserView, FitsTheEditorWindowAndStartsAtHomeWhenTheFolderIsGone)
{
    ChooserFixture f;
    f.open(true, f.root / "no such folder");
    const Rect box = f.chooser->box();
    EXPECT_EQ(box.intersection({0, 0, 650, 500}), box);
    for (const Rect& r : {f.chooser->listRect(), f.chooser->nameFieldRect(), f.chooser->okButtonRect(),
                          f.chooser->cancelButtonRect(), f.chooser->upButtonRect()})
        EXPECT_EQ(r.intersection(box), r);
    EXPECT_NE(f.chooser->folder(), f.root / "no such folder");
    EXPECT_TRUE(fs::is_directory(f.chooser->folder()));
}

} // namespace
