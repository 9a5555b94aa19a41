// selvarine-editor: a small host for looking at and trying the plug-in's
// editor. It loads the plug-in binary through its entry point, opens the
// editor in a top-level window, calls the editor's idle at a steady rate,
// plays silence or a looped input file through the plug-in on an audio
// thread so the meter moves, and prints what the plug-in tells the host
// (automation, begin and end of edits) and, at the end, the program it is on.
//
// --snapshot FILE.png renders the editor without any display instead: the
// plug-in is built into the tool for that, set up with --program and --set,
// and the editor's picture is written as a PNG.
#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/doxaroGUI.h"
#include "editor/EditorLayout.h"
#include "gui/OptionMenu.h"
#include "gui/PngWriter.h"
#include "gui/SplashScreen.h"
#include "host/AudioFile.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProgramLookup.h"
#include "plugin/Doxaro.h"
#include "tools/EditorHostWindow.h"
#include "tools/Utf8Main.h"
#include "text/Utf8Path.h"

#ifndef SELVARINE_DEFAULT_PLUGIN
// When this is left empty, defaultPlugin() always answers the path beside the executable, whether
// or not a file is there.
#define SELVARINE_DEFAULT_PLUGIN ""
#endif

namespace {

// Filled by parse(). A non-empty snapshot selects snapshot() instead of run(). The fields about,
// response, openMenu and hostProgram are read only by snapshot(); input, idleHz and runFor are
// read only by run().
struct Options {
    std::string plugin;
    std::string input;
    std::string snapshot;
    bool about = false; // snapshot with the about box up
    // parse() keeps this within 1 to 200. run() turns it into the idle period: 30 gives 1e6 / 30 =
    // 33333 microseconds between rounds.
    double idleHz = 30.0;
    double runFor = 0.0; // seconds until the window closes by itself; 0: until the user closes it
    std::string program;     // --program: a number from 1 or a name; empty = the plug-in's own
    // Snapshot states.
    std::string response;   // the current program's response file
    std::string openMenu;   // the menu whose list is open
    std::string hostProgram; // program the host picks once the editor is up (as --program)
    // Applied in command-line order after the program is chosen, so a later --set of the same
    // parameter overrides an earlier one.
    std::vector<std::pair<std::string, float>> settings; // name or index, value
};

// Written to stdout for --help, with exit status 0, and to stderr after a failed parse, with exit
// status 2.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: selvarine-editor [--plugin FILE] [--idle-hz N] [--input FILE.wav]\n"
                 "                        [--program N|NAME] [--set NAME=VALUE]... [--run-for SECONDS]\n"
                 "                        [--snapshot FILE.png [--about] [--response FILE.wav]\n"
                 "                         [--open-menu MENU] [--host-program N|NAME]]\n"
                 "Opens the plug-in's editor in a window, calls its idle N times a second (30),\n"
                 "plays silence or the looped input through it and prints automation and edit notices,\n"
                 "and the current program when the editor closes.\n"
                 "--program N|NAME (a number from 1 or a name in any case) and --set \"Parameter Name\"=0..1\n"
                 "(or index=value) set the plug-in up first.\n"
                 "--run-for closes the editor and quits after the given time (for scripts).\n"
                 "--snapshot renders the editor into a PNG file without a display and exits. With it:\n"
                 "  --about          the about box up\n"
                 "  --response FILE  FILE as the current program's impulse response\n"
                 "  --open-menu MENU the list of a menu open: program, file, input, meter, cab1, mic1,\n"
                 "                   cab2, mic2, response\n"
                 "  --host-program N the host picks program N (a number or a name, as --program)\n"
                 "                   after the editor opened\n"
                 "Exit status: 0 on success, 1 for an unknown program, parameter or menu and for files\n"
                 "or a plug-in that cannot be used, 2 for a malformed command line.\n");
}

// Converts the UTF-8 text from host::executablePath() into a filesystem path, so it can be joined
// with other path parts.
std::filesystem::path executablePath()
{
    return text::pathFromUtf8(host::executablePath());
}

// The plug-in file beside the executable is used when it exists. Otherwise the
// SELVARINE_DEFAULT_PLUGIN path is used, taken relative to the executable's folder and lexically
// normalised. When that macro is empty, the beside path is returned even if the file is missing,
// and library.load() reports it.
std::string defaultPlugin()
{
#ifdef _WIN32
    constexpr const char* kPluginFile = "OrvandelSelvarine.dll";
#else
    constexpr const char* kPluginFile = "OrvandelSelvarine.so";
#endif
    const std::filesystem::path self = executablePath();
    const std::filesystem::path beside = self.parent_path() / kPluginFile;
    std::error_code ignored;
    // Testing the first character is how an empty macro is recognised.
    if (std::filesystem::exists(beside, ignored) || SELVARINE_DEFAULT_PLUGIN[0] == '\0')
        return text::utf8FromPath(beside);
    return text::utf8FromPath((self.parent_path() / SELVARINE_DEFAULT_PLUGIN).lexically_normal());
}

// Walks the arguments once, left to right. An unknown option, an option without its value, or a
// value out of range answers false; utf8Main() turns that into the usage text and exit status 2.
// --help prints usage and ends the process with 0 at once, before any later argument is looked at.
bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value and moves i past it. At the end of the
        // command line it answers false and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (a == "--plugin") {
            if (!value(o.plugin)) return false;
        } else if (a == "--input") {
            if (!value(o.input)) return false;
        } else if (a == "--snapshot") {
            if (!value(o.snapshot)) return false;
        } else if (a == "--about") {
            o.about = true;
        } else if (a == "--idle-hz") {
            if (!value(v)) return false;
            // atof() gives 0 for text that is not a number, and the range check below then rejects
            // it.
            o.idleHz = std::atof(v.c_str());
            // The negated form also rejects NaN, which fails both comparisons.
            if (!(o.idleHz >= 1.0 && o.idleHz <= 200.0)) return false;
        } else if (a == "--run-for") {
            if (!value(v)) return false;
            o.runFor = std::atof(v.c_str());
            // Zero, negative values, non-numbers and NaN are refused. For example, "--run-for 2.5"
            // closes the window after 2.5 seconds.
            if (!(o.runFor > 0.0)) return false;
        } else if (a == "--program") {
            // An empty value is refused, because programIndex() reads empty text as "no program
            // asked for".
            if (!value(o.program) || o.program.empty()) return false;
        } else if (a == "--response") {
            if (!value(o.response)) return false;
        } else if (a == "--open-menu") {
            if (!value(o.openMenu)) return false;
        } else if (a == "--host-program") {
            if (!value(o.hostProgram) || o.hostProgram.empty()) return false;
        } else if (a == "--set") {
            if (!value(v)) return false;
            // Splitting at the last '=' lets a name contain '=': "A=B=0.5" sets "A=B" to 0.5.
            const std::size_t eq = v.rfind('=');
            if (eq == std::string::npos) return false;
            char* end = nullptr;
            const float f = std::strtof(v.c_str() + eq + 1, &end);
            // Trailing text such as "0.5x" leaves end short of the terminator and is refused, as
            // is any value outside 0 to 1.
            if (*end != '\0' || !(f >= 0.0f && f <= 1.0f)) return false;
            o.settings.push_back({v.substr(0, eq), f});
        } else {
            return false;
        }
    }
    return true;
}

// Index of a parameter by its name or number, or -1.
int parameterIndex(const std::string& key)
{
    // Exact, case-sensitive names are tried first, so a parameter whose name is all digits is
    // found by its name rather than read as a number.
    for (int i = 0; i < param::Count; ++i)
        if (key == param::kNames[i])
            return i;
    char* end = nullptr;
    // "7" gives 7 only when param::Count is above 7. Empty text, "7x" or a negative number gives
    // -1.
    const long n = std::strtol(key.c_str(), &end, 10);
    return (!key.empty() && *end == '\0' && n >= 0 && n < param::Count) ? int(n) : -1;
}

constexpr int kNameBufferSize = 256; // room for any program name, as hosts give it
constexpr int kNoProgram = -1;      // no program asked for: the plug-in stays on its own
constexpr int kUnknownProgram = -2; // one asked for that does not exist (reported)

// The index of the program `text` names (host::ProgramLookup), kNoProgram
// for an empty text, or kUnknownProgram after reporting an unknown one.
int programIndex(const std::string& option, const std::string& text, const std::vector<std::string>& names)
{
    if (text.empty())
        return kNoProgram;
    std::string error;
    // Any negative answer from find() counts as not found, and the lookup's own error text is
    // printed after the option name.
    const int index = host::ProgramLookup(names).find(text, error);
    if (index < 0) {
        std::fprintf(stderr, "selvarine-editor: %s: %s\n", option.c_str(), error.c_str());
        return kUnknownProgram;
    }
    return index;
}

// Tag of a menu by the name --open-menu takes, or -1.
int menuTag(const std::string& name)
{
    namespace tag = editor::layout::tag;
    // Some entries use parameter indexes as their tags and the others use layout tags. Either kind
    // is passed to gui->menu().
    const std::pair<const char*, int> menus[] = {
        {"program", tag::ProgramMenu}, {"file", tag::FileMenu},     {"input", param::InputChannel},
        {"meter", tag::InputMeterMenu}, {"cab1", param::Cab1Type},  {"mic1", param::Mic1Type},
        {"cab2", param::Cab2Type},      {"mic2", param::Mic2Type},  {"response", tag::ResponseMenu},
    };
    for (const auto& [menuName, t] : menus)
        if (name == menuName)
            return t;
    return -1;
}

// Builds the plug-in class in this process instead of loading a binary, applies the options,
// builds the editor, and writes one rendered frame. Every failure prints a message and returns 1.
int snapshot(const Options& o)
{
    // An unknown menu name is reported before any plug-in is constructed.
    const int openTag = o.openMenu.empty() ? -1 : menuTag(o.openMenu);
    if (!o.openMenu.empty() && openTag < 0) {
        std::fprintf(stderr, "selvarine-editor: no menu \"%s\"\n", o.openMenu.c_str());
        return 1;
    }
    Doxaro plugin(nullptr);
    std::vector<std::string> names;
    for (vst::VstInt32 i = 0; i < plugin.getNumPrograms(); ++i) {
        char name[kNameBufferSize] = {};
        // The buffer starts zeroed, so a name the plug-in does not write reads as empty.
        plugin.getProgramNameIndexed(0, i, name);
        names.emplace_back(name);
    }
    const int program = programIndex("--program", o.program, names);
    const int hostProgram = programIndex("--host-program", o.hostProgram, names);
    // Both programs are resolved before any state changes, so an unknown --host-program stops the
    // run before --program is applied.
    if (program == kUnknownProgram || hostProgram == kUnknownProgram)
        return 1;
    if (program >= 0)
        plugin.setProgram(program);
    // Only a false answer from setResponsePath() is reported here, and it is worded as a path too
    // long for the plug-in.
    if (!o.response.empty() && !plugin.setResponsePath(o.response.c_str())) {
        std::fprintf(stderr, "selvarine-editor: the path %s is too long\n", o.response.c_str());
        return 1;
    }
    for (const auto& [key, value] : o.settings) {
        const int index = parameterIndex(key);
        if (index < 0) {
            std::fprintf(stderr, "selvarine-editor: no parameter \"%s\"\n", key.c_str());
            return 1;
        }
        plugin.setParameter(index, value);
    }
    // Called after every setting and before build(); it is called again after the host program
    // change, each time before the editor's idle().
    plugin.waitForSettings();
    // getEditor() is cast straight to doxaroGUI, with no check.
    auto* gui = static_cast<editor::doxaroGUI*>(plugin.getEditor());
    gui->build();
    // The first idle lets the editor take up the plug-in's state before the optional host program
    // change below.
    gui->idle();
    if (hostProgram >= 0) {
        // As a host's preset list does while the editor is open.
        plugin.setProgram(hostProgram);
        plugin.waitForSettings();
        gui->idle();
    }
    // The AboutTrigger control is cast to SplashScreen, and splash() puts the about box up.
    if (o.about)
        static_cast<gui::SplashScreen*>(gui->control(editor::layout::tag::AboutTrigger))->splash();
    if (openTag >= 0) {
        gui::OptionMenu* menu = gui->menu(openTag);
        // The cabinet panel holds four of the menus.
        if (menu->frame() == nullptr) {
            std::fprintf(stderr, "selvarine-editor: the menu \"%s\" is not shown (cabinet panel hidden?)\n",
                         o.openMenu.c_str());
            return 1;
        }
        // A menu without entries stays closed after openPopup(), which isOpen() reveals.
        menu->openPopup();
        if (!menu->isOpen()) {
            std::fprintf(stderr, "selvarine-editor: the menu \"%s\" has no entries\n", o.openMenu.c_str());
            return 1;
        }
    }
    // A last idle, then a full redraw, so every control is painted into the frame's image before
    // it is written.
    gui->idle();
    gui->frame()->redrawAll();
    if (!gui::PngWriter::write(o.snapshot, gui->frame()->image())) {
        std::fprintf(stderr, "selvarine-editor: cannot write %s\n", o.snapshot.c_str());
        return 1;
    }
    // The editor is closed only after the PNG has been written.
    gui->close();
    return 0;
}

// Hosts the real plug-in binary in a window. The main thread handles window events, idles the
// editor and prints notices, while a second thread processes audio. Shutdown order: editor closed,
// program printed, audio thread stopped and joined, mains off, window closed.
int run(const Options& o)
{
    host::PluginLibrary library;
    // An empty --plugin falls back to defaultPlugin().
    if (!library.load(o.plugin.empty() ? defaultPlugin() : o.plugin)) {
        std::fprintf(stderr, "selvarine-editor: %s\n", library.error().c_str());
        return 1;
    }
    std::string error;
    auto plugin = host::PluginInstance::create(library, {}, error);
    if (!plugin) {
        std::fprintf(stderr, "selvarine-editor: %s\n", error.c_str());
        return 1;
    }
    // effOpen comes before the editor flag is read and before any program or parameter is set.
    plugin->dispatch(vst::effOpen);
    if ((plugin->effect().flags & vst::effFlagsHasEditor) == 0) {
        std::fprintf(stderr, "selvarine-editor: the plug-in has no editor\n");
        return 1;
    }
    const int program = programIndex("--program", o.program, plugin->programNames());
    if (program == kUnknownProgram)
        return 1;
    if (program >= 0)
        plugin->setProgram(program);
    for (const auto& [key, value] : o.settings) {
        // The plug-in's own findParameter() is tried first; only when it finds nothing does
        // parameterIndex() read the key against the tool's names or as a number.
        const int index = plugin->findParameter(key) >= 0 ? plugin->findParameter(key) : parameterIndex(key);
        if (index < 0) {
            std::fprintf(stderr, "selvarine-editor: no parameter \"%s\"\n", key.c_str());
            return 1;
        }
        plugin->setParameter(index, value);
    }

    host::AudioBuffer input;
    // The input file is read in full before the audio thread starts, and it is only read from then
    // on.
    if (!o.input.empty() && !host::readAudioFile(o.input, input, error)) {
        std::fprintf(stderr, "selvarine-editor: %s\n", error.c_str());
        return 1;
    }
    constexpr int kBlock = 512;
    // Fixed at 44100 Hz and 512 frames. Mains are switched on before the audio thread makes its
    // first process call.
    plugin->setSampleRate(44100.0);
    plugin->setBlockSize(kBlock);
    plugin->setMains(true);

    vst::ERect* rect = nullptr;
    // The plug-in fills rect. If it leaves it null, the window is 650 x 500.
    plugin->dispatch(vst::effEditGetRect, 0, 0, &rect);
    const int width = rect ? rect->right - rect->left : 650;
    const int height = rect ? rect->bottom - rect->top : 500;

    EditorHostWindow window;
    if (!window.open(plugin->effectName(), width, height)) {
        std::fprintf(stderr, "selvarine-editor: %s\n", window.error().c_str());
        return 1;
    }
    // A reply of zero to effEditOpen is taken as the editor failing to open.
    if (plugin->dispatch(vst::effEditOpen, 0, 0, window.parentHandle()) == 0) {
        std::fprintf(stderr, "selvarine-editor: the editor did not open\n");
        return 1;
    }
    std::printf("editor open (%d x %d); close the window to quit\n", width, height);
    std::fflush(stdout);

    // Audio thread: blocks at the real-time pace, silence or the looped input.
    std::atomic<bool> running{true};
    // Captures plugin, input and running by reference. The thread is joined before run() returns,
    // so they outlive it.
    std::thread audio([&] {
        // Two input and two output channels of kBlock zeros. Without an input file the inputs are
        // never written, so the plug-in is fed silence.
        std::vector<float> in[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        std::size_t position = 0;
        auto next = std::chrono::steady_clock::now();
        while (running.load(std::memory_order_relaxed)) {
            // The input loops: position wraps modulo the frame count and carries over between
            // blocks. A mono file feeds both inputs, because min(c, numChannels - 1) maps c = 1 to
            // channel 0.
            if (input.numFrames() > 0)
                for (int i = 0; i < kBlock; ++i, position = (position + 1) % input.numFrames())
                    for (int c = 0; c < 2; ++c)
                        in[c][std::size_t(i)] = float(input.channels[std::size_t(std::min(c, input.numChannels() - 1))][position]);
            plugin->process(ins, outs, kBlock);
            // Each block moves the deadline on by 512 * 1000000 / 44100 = 11609 microseconds
            // (integer division). Sleeping until an absolute time keeps the pace from drifting
            // with processing time.
            next += std::chrono::microseconds(kBlock * 1000000LL / 44100);
            std::this_thread::sleep_until(next);
        }
    });

    // How many notices of each list have been printed. Both lists are read whole each round, and
    // only their new tails are printed.
    std::size_t automationSeen = 0;
    std::size_t editsSeen = 0;
    const auto period = std::chrono::microseconds(static_cast<long long>(1e6 / o.idleHz));
    const auto start = std::chrono::steady_clock::now();
    // With runFor at 0 this equals start, but the loop condition ignores it in that case.
    const auto end = start + std::chrono::microseconds(static_cast<long long>(o.runFor * 1e6));
    auto next = start;
    // The loop ends when handleEvents() answers false, meaning the window was closed, or when the
    // --run-for time has passed.
    while (window.handleEvents() && (o.runFor <= 0.0 || std::chrono::steady_clock::now() < end)) {
        plugin->dispatch(vst::effEditIdle);
        // Both lists in the order they arrived.
        const auto edits = plugin->editNotices();
        const auto notices = plugin->automationNotices();
        // Prints automation notices from the first unprinted one up to index count, never past the
        // list's size.
        auto printAutomationUpTo = [&](std::size_t count) {
            for (; automationSeen < count && automationSeen < notices.size(); ++automationSeen)
                std::printf("automate %d \"%s\" = %.4f\n", notices[automationSeen].index,
                            plugin->parameterName(notices[automationSeen].index).c_str(),
                            double(notices[automationSeen].value));
        };
        for (; editsSeen < edits.size(); ++editsSeen) {
            // Each edit notice records how many automation notices came before it. Printing
            // automation up to that count first interleaves the two lists: with automationBefore 3
            // and two printed, notice 2 comes out, then the begin or end line.
            printAutomationUpTo(edits[editsSeen].automationBefore);
            std::printf("%s edit %d \"%s\"\n", edits[editsSeen].begin ? "begin" : "end", edits[editsSeen].index,
                        plugin->parameterName(edits[editsSeen].index).c_str());
        }
        // Automation notices that came after the last edit.
        printAutomationUpTo(notices.size());
        std::fflush(stdout);
        // An absolute deadline: a round that overruns makes sleep_until() return at once, and
        // later rounds catch up.
        next += period;
        std::this_thread::sleep_until(next);
    }
    plugin->dispatch(vst::effEditClose);
    // numberOf() turns the zero-based index into the number from 1 that --program takes.
    std::printf("program %d \"%s\"\n", host::ProgramLookup::numberOf(plugin->currentProgram()),
                plugin->currentProgramName().c_str());
    std::fflush(stdout);
    // The audio thread is stopped and joined before setMains(false), so process() is not called
    // after mains are switched off.
    running = false;
    audio.join();
    plugin->setMains(false);
    // The window is closed only after effEditClose, so the editor's parent window exists while the
    // editor closes.
    window.close();
    std::printf("editor closed\n");
    return 0;
}

} // namespace

// Exit status 2 is reserved for a command line parse() refuses; otherwise the chosen mode's status
// is returned.
int utf8Main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        usage(stderr);
        return 2;
    }
    return o.snapshot.empty() ? run(o) : snapshot(o);
}
