#include "editor/DesktopServices.h"
#include "text/Utf8Path.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace editor {
namespace {

// Paths, titles and messages are UTF-8 inside the program; Windows gets them
// as wide text through the …W calls, so names in any language pass.
class Win32DesktopServices final : public PlatformServices {
public:
    void chooseFile(const FileDialog& d, void* owner, FileChosen done) override
    {
        // Room for long paths (the dialog answers with the full path).
        constexpr DWORD kPathRoom = 32768;
        std::vector<wchar_t> path(kPathRoom, L'\0');
        // One description and one pattern, each ended by a zero, the list by two.
        std::wstring filter = text::wideFromUtf8(d.filterName);
        filter.push_back(L'\0');
        filter += text::wideFromUtf8(d.pattern);
        filter.push_back(L'\0');
        filter.push_back(L'\0');
        const std::wstring title = text::wideFromUtf8(d.title);
        const std::wstring extension = text::wideFromUtf8(d.defaultExtension);
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = static_cast<HWND>(owner);
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = path.data();
        ofn.nMaxFile = kPathRoom;
        ofn.lpstrTitle = title.c_str();
        ofn.lpstrDefExt = extension.c_str();
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                    (d.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
        const BOOL ok = d.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        done(ok ? std::optional<std::string>(text::utf8FromWide(path.data())) : std::nullopt);
    }

    void showMessage(const std::string& message, void* owner) override
    {
        MessageBoxW(static_cast<HWND>(owner), text::wideFromUtf8(message).c_str(), L"", MB_OK);
    }

    void openDocument(const std::string& path) override
    {
        ShellExecuteW(nullptr, L"open", text::wideFromUtf8(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    void openUrl(const std::string& url) override
    {
        ShellExecuteW(nullptr, L"open", text::wideFromUtf8(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

} // namespace

std::unique_ptr<PlatformServices> makeDesktopServices() { return std::make_unique<Win32DesktopServices>(); }

} // namespace editor
