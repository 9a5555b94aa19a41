// The editor's commands: program, cabinet and microphone arrows, panel and
// meter switches, the file menu with its dialogs and messages, and the
// impulse-response controls.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FakePlugin.h"
#include "editor/EditorLayout.h"
#include "gui/OptionMenu.h"
#include "gui/TextLabel.h"
#include "tests/support/TextContrast.h"
#include "text/Utf8.h"

namespace editor::test {
namespace {

namespace tag = layout::tag;

TEST(Commands, ProgramArrowsWrapAndActOnRelease)
{
    struct Case {
        int from;
        int arrow;
        int to;
    };
    for (const Case c : {Case{0, tag::PreviousProgram, 23}, Case{23, tag::NextProgram, 0},
                         Case{5, tag::NextProgram, 6}, Case{5, tag::PreviousProgram, 4}}) {
        EditorFixture f;
        f.plugin.program = c.from;
        f.build();
        // The program count is 24 here, so the arrows wrap between 0 and 23.
        const gui::Point p = f.centreOf(c.arrow);
        f.press(p.x, p.y);
        EXPECT_EQ(f.plugin.program, c.from); // nothing on the press
        // The change happens on release: the press alone must leave the program where it was.
        f.release(p.x, p.y);
        EXPECT_EQ(f.plugin.program, c.to);
        EXPECT_EQ(f.gui->menu(tag::ProgramMenu)->currentIndex(), c.to);
        // The new program's values are on the controls at once.
        EXPECT_FLOAT_EQ(f.gui->control(param::AmpGain)->value(), float(c.to) / 23.0f);
    }
}

TEST(Commands, KickReleasedOutsideDoesNothing)
{
    EditorFixture f;
    f.build();
    const gui::Point p = f.centreOf(tag::NextProgram);
    f.press(p.x, p.y);
    // The pointer moves 100 pixels below the arrow before release, so the kick acts only when
    // released over itself.
    f.move(p.x, p.y + 100);
    f.release(p.x, p.y + 100);
    EXPECT_EQ(f.plugin.program, 0);
}

TEST(Commands, HostKeysDriveTheOpenMenuList)
{
    EditorFixture f;
    f.build();
    vst::VstKeyCode down{0, 14, 0};
    vst::VstKeyCode enter{0, 19, 0};
    // onKeyDown returns false when no list is open, leaving the key to the host.
    EXPECT_FALSE(f.gui->onKeyDown(down)); // no list open: the host keeps the key
    f.gui->menu(tag::ProgramMenu)->openPopup();
    EXPECT_TRUE(f.gui->onKeyDown(down));
    // With the program list open, the down key moves the choice from 0 to 1 and enter selects it,
    // which sets program 1.
    EXPECT_TRUE(f.gui->onKeyDown(enter));
    EXPECT_EQ(f.plugin.program, 1);
}

TEST(Commands, ProgramMenuSelects)
{
    EditorFixture f;
    f.build();
    f.gui->menu(tag::ProgramMenu)->choose(7);
    EXPECT_EQ(f.plugin.program, 7);
}

TEST(Commands, CabinetAndMicrophoneArrowsWrap)
{
    struct Case {
        int arrow;
        int parameter;
        float start;
        float sent;
    };
    const Case cases[] = {
        {tag::Cab1Previous, param::Cab1Type, 0.0f, 1.0f},   {tag::Cab1Next, param::Cab1Type, 1.0f, 0.0f},
        {tag::Cab2Next, param::Cab2Type, 0.25f, 0.5f},      {tag::Cab2Previous, param::Cab2Type, 0.5f, 0.25f},
        {tag::Mic1Previous, param::Mic1Type, 0.0f, 1.0f},   {tag::Mic1Next, param::Mic1Type, 1.0f, 0.0f},
        {tag::Mic2Next, param::Mic2Type, 1.0f / 3.0f, 2.0f / 3.0f},
        {tag::Mic2Previous, param::Mic2Type, 0.0f, 1.0f},
        // 0.666667 plays "Ribbon 1" (the engine's ceiling), so the step goes on from there.
        {tag::Mic1Next, param::Mic1Type, 0.666667f, 0.0f}, {tag::Mic1Previous, param::Mic1Type, 0.666667f, 2.0f / 3.0f},
        {tag::Cab1Next, param::Cab1Type, 0.1f, 0.5f},
    };
    // For each arrow, the value must be sent on release only and must step from the parameter's
    // start value, wrapping at both ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrow);
        EditorFixture f;
        f.plugin.values[std::size_t(c.parameter)] = c.start;
        f.build();
        const gui::Point p = f.centreOf(c.arrow);
        f.press(p.x, p.y);
        EXPECT_FALSE(f.plugin.lastSent(c.parameter));
        f.release(p.x, p.y);
        ASSERT_TRUE(f.plugin.lastSent(c.parameter));
        EXPECT_FLOAT_EQ(*f.plugin.lastSent(c.parameter), c.sent);
        f.gui->idle();
        const int entries = f.gui->menu(c.parameter)->entryCount();
        // The menu index is the sent value scaled to entries - 1 and rounded, e.g. with five
        // entries a sent 0.5 gives int(0.5 × 4 + 0.5) = 2.
        EXPECT_EQ(f.gui->menu(c.parameter)->currentIndex(), int(c.sent * float(entries - 1) + 0.5f));
    }
}

// The menus follow a change only at the next idle, which a host may call
// seldom: every click counts all the same.
TEST(Commands, ArrowClicksBetweenIdlesAllStep)
{
    struct Case {
        int arrow;
        int parameter;
        int clicks;
        float sent;
    };
    // From 0, three Mic2 previous clicks must go 0, 1, 2/3, 1/3, and four Cab2 previous clicks 0,
    // 1, 0.75, 0.5, 0.25: each click steps from the value the last click sent, not from the menu,
    // which has not been refreshed yet.
    for (const Case c : {Case{tag::Cab1Next, param::Cab1Type, 2, 0.5f}, Case{tag::Mic2Previous, param::Mic2Type, 3, 1.0f / 3.0f},
                         Case{tag::Cab2Previous, param::Cab2Type, 4, 0.25f}}) {
        SCOPED_TRACE(c.arrow);
        EditorFixture f;
        f.plugin.values[std::size_t(c.parameter)] = 0.0f;
        f.build();
        const gui::Point p = f.centreOf(c.arrow);
        for (int i = 0; i < c.clicks; ++i)
            f.click(p.x, p.y);
        ASSERT_TRUE(f.plugin.lastSent(c.parameter));
        EXPECT_FLOAT_EQ(*f.plugin.lastSent(c.parameter), c.sent);
        f.gui->idle();
        // displayedEntry gives the menu entry expected for the parameter and the value sent.
        EXPECT_EQ(f.gui->menu(c.parameter)->currentIndex(), doxaroGUI::displayedEntry(c.parameter, c.sent));
    }
}

TEST(Commands, PanelSwitchShowsAndHidesTheCabinetPanel)
{
    EditorFixture f;
    f.plugin.panel = false;
    f.build();
    ASSERT_FALSE(f.gui->isCabinetPanelAttached());
    const gui::Point p = f.centreOf(tag::CabinetPanelSwitch);
    f.click(p.x, p.y); // 1 -> 0: shown
    EXPECT_TRUE(f.gui->isCabinetPanelAttached());
    EXPECT_TRUE(f.plugin.panel);
    // Showing the panel attaches its controls as well, such as the first cabinet's type.
    EXPECT_TRUE(f.gui->control(param::Cab1Type)->isAttached());
    f.click(p.x, p.y);
    EXPECT_FALSE(f.gui->isCabinetPanelAttached());
    EXPECT_FALSE(f.plugin.panel);
}

TEST(Commands, InputMeterMenuSetsTheProgramFlag)
{
    EditorFixture f;
    f.build();
    // Entry 1 clears the plug-in's meter flag and entry 0 sets it again.
    f.gui->menu(tag::InputMeterMenu)->choose(1);
    EXPECT_FALSE(f.plugin.meter);
    EXPECT_EQ(f.gui->menu(tag::InputMeterMenu)->currentIndex(), 1);
    f.gui->menu(tag::InputMeterMenu)->choose(0);
    EXPECT_TRUE(f.plugin.meter);
}

TEST(Commands, FileMenuDialogs)
{
    struct Case {
        int entry;
        bool save;
        const char* title;
        const char* filter;
        const char* pattern;
        const char* ext;
        const char* op;
    };
    // Entries 0, 1, 3 and 4 are the preset and bank commands; entry 2 is not tested here.
    const Case cases[] = {
        {0, true, "Save Preset", "D-OrvandelSelvarine Preset (*.sxp)", "*.sxp", "sxp", "savePreset"},
        {1, false, "Load Preset", "D-OrvandelSelvarine Preset (*.sxp)", "*.sxp", "sxp", "loadPreset"},
        {3, true, "Save Bank", "D-OrvandelSelvarine Bank (*.sxb)", "*.sxb", "sxb", "saveBank"},
        {4, false, "Load Bank", "D-OrvandelSelvarine Bank (*.sxb)", "*.sxb", "sxb", "loadBank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EditorFixture f;
        f.build();
        // Cancelled: nothing happens.
        f.gui->menu(tag::FileMenu)->choose(c.entry);
        ASSERT_EQ(f.services->dialogs.size(), 1u);
        const FileDialog& d = f.services->dialogs[0];
        EXPECT_EQ(d.save, c.save);
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.filterName, c.filter);
        EXPECT_EQ(d.pattern, c.pattern);
        EXPECT_EQ(d.defaultExtension, c.ext);
        EXPECT_TRUE(f.plugin.fileOps.empty());
        // Chosen: the plug-in does the work; a failure is told to the user.
        f.services->answer = "/tmp/x";
        f.plugin.fileAnswer = "It went wrong.";
        // A second dialog is opened, but only the first is checked; the operation is recorded as
        // its name and the chosen path, and the plug-in's failure text becomes the single message.
        f.gui->menu(tag::FileMenu)->choose(c.entry);
        ASSERT_EQ(f.plugin.fileOps.size(), 1u);
        EXPECT_EQ(f.plugin.fileOps[0], std::string(c.op) + " /tmp/x");
        EXPECT_EQ(f.services->messages, std::vector<std::string>{"It went wrong."});
    }
}

TEST(Commands, LoadBankTellsTheHostEveryValue)
{
    EditorFixture f;
    f.build();
    f.services->answer = "/tmp/bank.sxb";
    // The value is placed before the bank is loaded, so it stands for what the bank brought in.
    f.plugin.values[param::Reverb] = 0.75f; // what the bank brought
    f.gui->menu(tag::FileMenu)->choose(layout::file::LoadBank);
    // After the bank loads, every parameter from 0 to kParameters - 1 must have been sent to the
    // host.
    for (int i = 0; i < layout::kParameters; ++i)
        EXPECT_TRUE(f.plugin.lastSent(i)) << i;
    EXPECT_EQ(*f.plugin.lastSent(param::Reverb), 0.75f);
    EXPECT_FLOAT_EQ(f.gui->control(param::Reverb)->value(), 0.75f);
    // With fileAnswer left at its default, loading reports nothing to the user.
    EXPECT_TRUE(f.services->messages.empty());
}

TEST(Commands, ManualMissingAndPresent)
{
    EditorFixture f;
    f.build();
    // The default folder holds no manual, so a message with the path is shown and no document is
    // opened.
    f.gui->menu(tag::FileMenu)->choose(layout::file::Manual);
    EXPECT_EQ(f.services->messages,
              std::vector<std::string>{
                  "The file at \"/nonexistent/OrvandelSelvarine Files/OrvandelSelvarine Manual.pdf\" doesn't exist!"});
    EXPECT_TRUE(f.services->documents.empty());

    // The process id keeps the folder apart from other runs; the manual file only needs to exist.
    const auto folder = std::filesystem::temp_directory_path() / ("selvarine-editor-manual-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "OrvandelSelvarine Manual.pdf") << "%PDF";
    f.plugin.folder = folder.string() + "/";
    f.gui->menu(tag::FileMenu)->choose(layout::file::Manual);
    ASSERT_EQ(f.services->documents.size(), 1u);
    EXPECT_EQ(f.services->documents[0], (folder / "OrvandelSelvarine Manual.pdf").string());
    std::filesystem::remove_all(folder);
}

TEST(Commands, WebsiteOpensTheMakersPage)
{
    EditorFixture f;
    f.build();
    f.gui->menu(tag::FileMenu)->choose(layout::file::Website);
    // Choosing the entry opens exactly one address.
    EXPECT_EQ(f.services->urls, std::vector<std::string>{"https://www.doxaro.com"});
}

// Holds a temporary folder, named with the process id, containing three .wav files (one with an
// upper-case extension) and a .txt file, and removes the folder when it goes out of scope.
struct ResponseFolder {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("selvarine-editor-responses-" + std::to_string(getpid()));
    ResponseFolder()
    {
        std::filesystem::create_directories(folder);
        for (const char* name : {"a.wav", "b.WAV", "c.wav", "notes.txt"})
            std::ofstream(folder / name) << "x";
    }
    ~ResponseFolder() { std::filesystem::remove_all(folder); }
    std::string path(const char* name) const { return (folder / name).string(); }
};

TEST(Commands, ResponseLoadUnloadAndMenu)
{
    ResponseFolder dir;
    EditorFixture f;
    f.build();
    f.services->answer = dir.path("b.WAV");
    const gui::Point load = f.centreOf(tag::ResponseLoad);
    f.click(load.x, load.y);
    ASSERT_EQ(f.services->dialogs.size(), 1u);
    EXPECT_EQ(f.services->dialogs[0].title, "Load Impulse Response");
    EXPECT_EQ(f.services->dialogs[0].filterName, "Wave File (*.wav)");
    EXPECT_EQ(f.services->dialogs[0].pattern, "*.wav");
    EXPECT_EQ(f.services->dialogs[0].defaultExtension, "wav");
    EXPECT_EQ(f.plugin.response, dir.path("b.WAV"));
    EXPECT_EQ(f.gui->responseText(), "b"); // without folder and extension
    gui::OptionMenu* m = f.gui->menu(tag::ResponseMenu);
    // The menu lists the folder's three WAV files whatever the case of the extension, and leaves
    // out the .txt file; b.WAV is chosen, so it is entry 1.
    ASSERT_EQ(m->entryCount(), 3);
    EXPECT_EQ(m->currentIndex(), 1);
    m->choose(2);
    EXPECT_EQ(f.plugin.response, dir.path("c.wav"));

    const gui::Point unload = f.centreOf(tag::ResponseUnload);
    f.click(unload.x, unload.y);
    // Unloading sets the response to "empty", restores the placeholder and clears the menu.
    EXPECT_EQ(f.plugin.response, "empty");
    EXPECT_EQ(f.gui->responseText(), "(Load Impulse Response...)");
    EXPECT_EQ(f.gui->menu(tag::ResponseMenu)->entryCount(), 0);
}

TEST(Commands, ResponseArrowsStopAtTheEnds)
{
    ResponseFolder dir;
    struct Case {
        const char* from;
        int arrow;
        const char* to;
    };
    // The arrows stop at the first and last entry rather than wrapping; a file no longer in the
    // folder is shown at entry 0, so next goes to entry 1 and previous stays at entry 0.
    for (const Case c : {Case{"c.wav", tag::ResponseNext, "c.wav"}, Case{"a.wav", tag::ResponsePrevious, "a.wav"},
                         Case{"a.wav", tag::ResponseNext, "b.WAV"}, Case{"c.wav", tag::ResponsePrevious, "b.WAV"},
                         // A file gone from its folder counts as the first entry.
                         Case{"gone.wav", tag::ResponseNext, "b.WAV"}, Case{"gone.wav", tag::ResponsePrevious, "a.wav"}}) {
        EditorFixture f;
        f.plugin.response = dir.path(c.from);
        f.build();
        if (std::string(c.from) == "gone.wav") {
            EXPECT_EQ(f.gui->menu(tag::ResponseMenu)->currentIndex(), 0);
        }
        const gui::Point p = f.centreOf(c.arrow);
        f.click(p.x, p.y);
        EXPECT_EQ(f.plugin.response, dir.path(c.to));
    }
    // Nothing loaded: the arrows do nothing.
    EditorFixture f;
    f.build();
    const gui::Point p = f.centreOf(tag::ResponseNext);
    f.click(p.x, p.y);
    EXPECT_EQ(f.plugin.response, "empty");
}

TEST(Commands, ResponseThatFailedToLoadIsShownAsSuch)
{
    ResponseFolder dir;
    EditorFixture f;
    f.build();
    // Set after build, so only the load made by the click fails.
    f.plugin.responseLoadFails = true;
    f.services->answer = dir.path("a.wav");
    const gui::Point load = f.centreOf(tag::ResponseLoad);
    f.click(load.x, load.y);
    EXPECT_EQ(f.gui->responseText(), "a (not loaded)");
}

// What the bottom bar shows of the response, read back from the picture:
// the name starts right of the load and unload buttons with its first
// letter whole, a long one is shortened in the middle, and the placeholder
// stands out from the display's recess.
TEST(Commands, ResponseNameIsReadableRightOfItsButtons)
{
    struct Case {
        std::string path;
        std::string shown; // empty: the name is shortened, checked below
    };
    const std::string longName = "Marshall-style 4x12 greenbacks, SM57 cap edge 2 inch, take 14 final";
    // Cyrillic and Greek, two bytes a letter: "Кабинет с четырьмя динамиками, микрофон у края, дубль 14 Ωμέγα".
    const std::string longUtf8Name =
        "\xd0\x9a\xd0\xb0\xd0\xb1\xd0\xb8\xd0\xbd\xd0\xb5\xd1\x82 \xd1\x81 \xd1\x87\xd0\xb5\xd1\x82\xd1\x8b"
        "\xd1\x80\xd1\x8c\xd0\xbc\xd1\x8f \xd0\xb4\xd0\xb8\xd0\xbd\xd0\xb0\xd0\xbc\xd0\xb8\xd0\xba\xd0\xb0"
        "\xd0\xbc\xd0\xb8, \xd0\xbc\xd0\xb8\xd0\xba\xd1\x80\xd0\xbe\xd1\x84\xd0\xbe\xd0\xbd \xd1\x83 "
        "\xd0\xba\xd1\x80\xd0\xb0\xd1\x8f, \xd0\xb4\xd1\x83\xd0\xb1\xd0\xbb\xd1\x8c 14 "
        "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1";
    const Case cases[] = {
        {"empty", "(Load Impulse Response...)"},
        {"/irs/room_b.wav", "room_b"},
        {"/irs/" + longName + ".wav", ""},
        // Names in any language, in folders named in any language.
        {"/irs/\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1/\xce\x9a\xcf\x8d\xce\xbc\xce\xb1.wav",
         "\xce\x9a\xcf\x8d\xce\xbc\xce\xb1"},
        {"/irs/\xe6\x97\xa5\xe6\x9c\xac.wav", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"/irs/" + longUtf8Name + ".wav", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EditorFixture f;
        f.plugin.response = c.path;
        f.build();
        f.gui->frame()->redrawAll();
        const std::string text = f.gui->responseText();
        if (!c.shown.empty()) {
            EXPECT_EQ(text, c.shown);
        } else {
            // The long names are the only cases with an empty expected text.
            const std::string& name = c.path.find(longName) != std::string::npos ? longName : longUtf8Name;
            const std::size_t dots = text.find("...");
            ASSERT_NE(dots, std::string::npos);
            // The shortened text keeps at least 8 leading bytes and 5 trailing bytes of the name
            // around the "...".
            EXPECT_GE(dots, 8u);
            EXPECT_EQ(text.substr(0, dots), name.substr(0, dots)) << "the start, whole characters";
            const std::string tail = text.substr(dots + 3);
            EXPECT_GE(tail.size(), 5u);
            EXPECT_EQ(name.substr(name.size() - tail.size()), tail) << "the end, whole characters";
            // boundaryAtOrBefore returning dots means the cut falls at the start of a UTF-8
            // character; the next check makes sure the tail does not begin with a continuation
            // byte (10xxxxxx).
            EXPECT_EQ(text::boundaryAtOrBefore(name, dots), dots) << "cut between characters";
            EXPECT_NE(static_cast<unsigned char>(tail.front()) & 0xC0, 0x80);
        }
        // The label's place in the window: the bottom bar starts at y = 470.
        const gui::Rect label = f.gui->control(tag::ResponseName)->size().offset(0, 470);
        const gui::Control* unload = f.gui->control(tag::ResponseUnload);
        EXPECT_GE(label.left, unload->size().right);
        EXPECT_LE(label.right, f.gui->control(tag::ResponsePrevious)->size().left);
        const text_contrast::Reading r = text_contrast::read(f.gui->frame()->image(), label);
        // The text must have a contrast of at least 7 against its background in the picture.
        EXPECT_GE(r.contrast, 7.0);
        // The first letter lies whole inside the label, next to its start.
        EXPECT_GE(r.firstInkColumn, label.left + 1);
        // The first ink column must lie 1 to 8 pixels inside the label's left edge.
        EXPECT_LE(r.firstInkColumn, label.left + 8);
    }
}

TEST(Commands, ResponsePathTooLongIsToldNotCut)
{
    EditorFixture f;
    f.build();
    // A path of 305 characters must leave the response unloaded and give the user exactly one
    // message.
    f.services->answer = "/" + std::string(300, 'a') + ".wav";
    const gui::Point load = f.centreOf(tag::ResponseLoad);
    f.click(load.x, load.y);
    EXPECT_EQ(f.plugin.response, "empty");
    ASSERT_EQ(f.services->messages.size(), 1u);
}

} // namespace
} // namespace editor::test
