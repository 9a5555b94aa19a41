/*
 * Shows a modal file chooser drawn inside the window and turns mouse and key input into a chosen
 * path. The constructor lays out fixed rectangles once and opens the starting folder; openFolder()
 * rebuilds the entry list and resets selection and scroll, which select() and scrollBy() then
 * move. Clicks, Enter and OK go through activate() or take(), which resolve the typed name into a
 * path and then open a folder, set a status note, ask the replace question or call finish(). While
 * the question is up it receives every event, and its answer is taken up only after that event has
 * been delivered.
 */
#include "gui/FileChooserView.h"

#include "gui/DialogPalette.h"
#include "gui/Font.h"
#include "text/Utf8.h"
#include "text/Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace gui {

namespace fs = std::filesystem;

namespace {
constexpr int kAreaMargin = 24;   // kept free around the box
constexpr int kMaxWidth = 560;    // box size on large windows
constexpr int kMaxHeight = 440;
constexpr int kRowHeight = 24;    // buttons and the name field
constexpr int kGap = 8;           // between the rows of the layout
constexpr int kButtonWidth = 80;
constexpr int kTextIndent = 6;    // text inside rows and fields

// The HOME variable when it names an existing folder, else the working directory; the error_code
// overloads do not throw, and a failing current_path() yields an empty path.
fs::path homeFolder()
{
    const char* home = std::getenv("HOME");
    std::error_code ec;
    if (home && *home && fs::is_directory(home, ec))
        return home;
    return fs::current_path(ec);
}

// Byte-by-byte comparison through std::tolower, so only letters that std::tolower folds compare
// alike; a name that is a prefix of another sorts first, e.g. "ab" before "AbC".
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

// The text in double quotes.
std::string inQuotes(std::string_view text)
{
    std::string q;
    q.reserve(text.size() + 2);
    q.push_back('"');
    q.append(text);
    q.push_back('"');
    return q;
}

// The code points of UTF-8 text, ASCII letters in lower case.
std::u32string foldedCharacters(std::string_view text)
{
    std::u32string folded;
    text::forEachCharacter(text, [&](char32_t c) {
        // Only code points below 0x80 go through std::tolower, so letters outside ASCII keep their
        // case and must match exactly.
        folded.push_back(c < 0x80 ? char32_t(std::tolower(int(c))) : c);
    });
    return folded;
}
} // namespace

bool FileChooserView::matches(std::string_view utf8Name, std::string_view utf8Pattern)
{
    // Iterative glob with backtracking to the last '*', over whole characters
    // ('?' stands for one character, however many bytes it takes).
    const std::u32string name = foldedCharacters(utf8Name);
    const std::u32string pattern = foldedCharacters(utf8Pattern);
    // starP is the last '*' seen and starN the name position it has absorbed up to; npos means no
    // '*' yet, so a mismatch then fails at once.
    std::size_t n = 0, p = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Once the name is used up only trailing stars may remain, so "*" matches an empty name while
    // "?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string FileChooserView::replaceQuestion(const std::string& path)
{
    // Only the last component of the path is quoted, e.g. "/x/a.sxp" gives a question about
    // "a.sxp".
    return inQuotes(text::utf8FromPath(text::pathFromUtf8(path).filename())) +
           " already exists.\nDo you want to replace it?";
}

FileChooserView::FileChooserView(const Rect& area, Options options, Chosen chosen)
    : View(area), options_(std::move(options)), chosen_(std::move(chosen))
{
    const Font font = Font::normal();
    // Rows follow the font: the text height plus kRowPadding above and below.
    rowHeight_ = font.lineHeight() + 2 * kRowPadding;

    // The box is at most kMaxWidth by kMaxHeight, centred in area, and keeps kAreaMargin free on
    // each side of smaller areas.
    const int width = std::min(kMaxWidth, area.width() - 2 * kAreaMargin);
    const int height = std::min(kMaxHeight, area.height() - 2 * kAreaMargin);
    box_ = Rect::fromSize(area.left + (area.width() - width) / 2, area.top + (area.height() - height) / 2, width,
                          height);
    const int left = box_.left + kPadding;
    const int right = box_.right - kPadding;
    int y = box_.top + kPadding;
    title_ = {left, y, right, y + font.lineHeight() + 4};
    y = title_.bottom + kGap;
    up_ = {left, y, left + 44, y + kRowHeight};
    path_ = {up_.right + kGap, y, right, y + kRowHeight};

    // From the bottom: buttons and status, the name, the filter.
    const int buttonsTop = box_.bottom - kPadding - kRowHeight;
    cancel_ = {right - kButtonWidth, buttonsTop, right, buttonsTop + kRowHeight};
    ok_ = {cancel_.left - kGap - kButtonWidth, buttonsTop, cancel_.left - kGap, buttonsTop + kRowHeight};
    statusLine_ = {left, buttonsTop, ok_.left - kGap, buttonsTop + kRowHeight};
    const int nameTop = buttonsTop - kGap - kRowHeight;
    nameLabel_ = {left, nameTop, left + font.textWidth("Name:") + kGap, nameTop + kRowHeight};
    nameField_ = {nameLabel_.right, nameTop, right, nameTop + kRowHeight};
    // The filter line sits half a gap above the name row and is one text line tall.
    const int filterTop = nameTop - kGap / 2 - font.lineHeight() - 4;
    filter_ = {left, filterTop, right, nameTop - kGap / 2};

    const int listTop = up_.bottom + kGap;
    const int listBottom = filter_.top - kGap / 2;
    // Whole rows only, at least one; the 2 pixels are the list's frame. Example: with rows of 22
    // and 200 pixels between the Up row and the filter, 198 / 22 gives 9 rows and a list 9 * 22 +
    // 2 = 200 pixels high.
    visibleRows_ = std::max(1, (listBottom - listTop - 2) / rowHeight_);
    list_ = {left, listTop, right, listTop + visibleRows_ * rowHeight_ + 2};

    std::error_code ec;
    fs::path start = options_.folder;
    // An empty or missing start folder falls back to the home folder.
    if (start.empty() || !fs::is_directory(start, ec))
        start = homeFolder();
    openFolder(start);
}

FileChooserView::~FileChooserView() = default;

void FileChooserView::openFolder(const fs::path& folder, const std::string& selectName)
{
    std::error_code ec;
    // When weakly_canonical fails it reports through ec and returns an empty path, so the folder
    // is then used as given.
    fs::path absolute = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (absolute.empty())
        absolute = folder;
    std::vector<Entry> folders, files;
    fs::directory_iterator it(absolute, fs::directory_options::skip_permission_denied, ec);
    // An unreadable folder still becomes the shown one, with an empty list and a note.
    if (ec) {
        status_ = "This folder cannot be read.";
    } else {
        status_.clear();
        // An error while advancing stops the listing but keeps the entries already gathered.
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            std::string name = text::utf8FromPath(it->path().filename());
            // Names starting with '.' are hidden; folders are listed whatever the pattern, files
            // only when regular and matching, and an entry whose type cannot be read is left out.
            if (name.empty() || name[0] == '.')
                continue;
            std::error_code typeError;
            if (it->is_directory(typeError))
                folders.push_back({std::move(name), true});
            else if (it->is_regular_file(typeError) && (options_.pattern.empty() || matches(name, options_.pattern)))
                files.push_back({std::move(name), false});
        }
    }
    const auto byName = [](const Entry& a, const Entry& b) { return lessIgnoringCase(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Folders come first, each group sorted on its own.
    entries_ = std::move(folders);
    entries_.insert(entries_.end(), files.begin(), files.end());
    folder_ = absolute;
    // A new folder starts scrolled to the top with nothing selected; selectName, passed when going
    // up, selects the folder just left, and select() scrolls it into view and hands the keys to
    // the list.
    first_ = 0;
    selected_ = -1;
    for (int i = 0; i < int(entries_.size()); ++i)
        if (!selectName.empty() && entries_[std::size_t(i)].name == selectName)
            select(i);
    invalid();
}

Rect FileChooserView::rowRect(int index) const
{
    // Only rows in view have a rectangle; rows sit 1 pixel inside the list's frame and leave room
    // for the scroll bar when the list scrolls.
    if (index < first_ || index >= first_ + visibleRows_ || index >= int(entries_.size()))
        return {};
    const int top = list_.top + 1 + (index - first_) * rowHeight_;
    return {list_.left + 1, top, list_.right - 1 - (scrolls() ? kScrollBarWidth : 0), top + rowHeight_};
}

Rect FileChooserView::scrollTrack() const
{
    return {list_.right - 1 - kScrollBarWidth, list_.top + 1, list_.right - 1, list_.bottom - 1};
}

Rect FileChooserView::scrollThumb() const
{
    const Rect track = scrollTrack();
    // The thumb's height is the visible share of the track, at least 12 pixels, and its top moves
    // in proportion to first_. Example: 100 entries, 9 rows, a track of 198: height 198 * 9 / 100
    // = 17, and on the last page (first_ 91) top is track.top + 181, so the thumb ends at the
    // track's bottom.
    const int count = std::max(int(entries_.size()), 1);
    const int height = std::max(12, track.height() * visibleRows_ / count);
    const int top = track.top + (track.height() - height) * first_ / std::max(count - visibleRows_, 1);
    return {track.left + 2, top, track.right - 2, top + height};
}

int FileChooserView::rowAt(Point p) const
{
    for (int i = first_; i < std::min(first_ + visibleRows_, int(entries_.size())); ++i)
        if (rowRect(i).contains(p))
            return i;
    return -1;
}

void FileChooserView::scrollBy(int rows)
{
    // first_ is kept between 0 and the count less the visible rows, so the list never scrolls past
    // its last full page: 20 entries and 9 rows allow 0..11. It repaints only on a change.
    const int first = std::clamp(first_ + rows, 0, std::max(int(entries_.size()) - visibleRows_, 0));
    if (first != first_) {
        first_ = first;
        invalid();
    }
}

void FileChooserView::select(int index)
{
    // Clamping makes up at the top, down at the bottom and paging past either end land on the
    // first or last row.
    if (entries_.empty())
        return;
    index = std::clamp(index, 0, int(entries_.size()) - 1);
    selected_ = index;
    listHasKeys_ = true;
    const Entry& e = entries_[std::size_t(index)];
    // Selecting a folder leaves the name field as it was.
    if (!e.folder)
        name_ = e.name;
    // Scrolls just far enough to bring the row into view at the top or bottom edge.
    if (index < first_)
        scrollBy(index - first_);
    else if (index >= first_ + visibleRows_)
        scrollBy(index - (first_ + visibleRows_ - 1));
    invalid();
}

void FileChooserView::draw(Painter& painter)
{
    namespace palette = dialogPalette;
    const Font font = Font::normal();
    // Painted back to front: the shade over the whole view, then the box, and the question last so
    // that it covers the chooser.
    painter.fillRect(size(), palette::shade);
    painter.fillRect(box_, palette::panel);
    painter.frameRect(box_, palette::border);
    painter.drawText(font, options_.title, title_, Alignment::left, palette::folder);
    painter.fillRect({title_.left, title_.bottom + 1, title_.right, title_.bottom + 2}, palette::border);

    palette::drawButton(painter, up_, "Up", false, held_ == Held::up);
    painter.fillRect(path_, palette::well);
    painter.drawText(font, font.fitEnd(text::utf8FromPath(folder_), path_.width() - 2 * kTextIndent),
                     {path_.left + kTextIndent, path_.top, path_.right - kTextIndent, path_.bottom}, Alignment::left,
                     palette::text);

    painter.fillRect(list_, palette::well);
    painter.frameRect(list_, palette::border);
    {
        // Rows draw through a painter clipped to the inside of the list's frame.
        Painter rows = painter.clipped({list_.left + 1, list_.top + 1, list_.right - 1, list_.bottom - 1});
        for (int i = first_; i < std::min(first_ + visibleRows_, int(entries_.size())); ++i) {
            const Rect r = rowRect(i);
            const Entry& e = entries_[std::size_t(i)];
            if (i == selected_)
                rows.fillRect(r, palette::highlight);
            const std::string label = e.folder ? e.name + "/" : e.name;
            const Rect textRect{r.left + kTextIndent, r.top, r.right - kTextIndent, r.bottom};
            rows.drawText(font, font.fitStart(label, textRect.width()), textRect, Alignment::left,
                          e.folder ? palette::folder : palette::text);
        }
        if (entries_.empty())
            rows.drawText(font, options_.pattern.empty() ? "(empty folder)" : "(no matching files here)",
                          {list_.left + kTextIndent, list_.top + 1, list_.right, list_.top + 1 + rowHeight_},
                          Alignment::left, palette::dimText);
        if (scrolls()) {
            rows.fillRect(scrollTrack(), palette::button);
            rows.fillRect(scrollThumb(), palette::border);
        }
    }

    painter.drawText(font, font.fitStart("Type: " + options_.filterName, filter_.width()), filter_, Alignment::left,
                     palette::dimText);
    painter.drawText(font, "Name:", nameLabel_, Alignment::left, palette::text);
    painter.fillRect(nameField_, palette::well);
    // The field's frame and the caret show which side has the keys; the caret shows only while
    // typing goes to the name.
    painter.frameRect(nameField_, listHasKeys_ ? palette::button : palette::border);
    const std::string shown = font.fitEnd(name_, nameField_.width() - 2 * kTextIndent - 2);
    const Rect nameText{nameField_.left + kTextIndent, nameField_.top, nameField_.right - kTextIndent,
                        nameField_.bottom};
    painter.drawText(font, shown, nameText, Alignment::left, palette::text);
    if (!listHasKeys_) {
        const int caretX = nameText.left + font.textWidth(shown) + 1;
        painter.fillRect({caretX, nameField_.top + 5, caretX + 1, nameField_.bottom - 5}, palette::text);
    }

    painter.drawText(font, font.fitStart(status_, statusLine_.width()), statusLine_, Alignment::left,
                     palette::warning);
    palette::drawButton(painter, ok_, "OK", true, held_ == Held::ok);
    palette::drawButton(painter, cancel_, "Cancel", false, held_ == Held::cancel);

    if (question_)
        question_->draw(painter);
}

MouseResult FileChooserView::onMouseDown(const MouseEvent& e)
{
    if (question_) {
        const MouseResult r = question_->onMouseDown(e);
        invalid();
        // While the question is up it gets every click, and one it ignores is still consumed so
        // nothing behind it reacts.
        return r == MouseResult::ignored ? MouseResult::handledNoCapture : r;
    }
    if (!e.leftButton())
        return MouseResult::handledNoCapture;
    // Buttons capture the mouse and act only on release inside the same button, in onMouseUp().
    held_ = up_.contains(e.where) ? Held::up : ok_.contains(e.where) ? Held::ok
                                           : cancel_.contains(e.where) ? Held::cancel : Held::none;
    if (held_ != Held::none) {
        invalid();
        return MouseResult::handled;
    }
    if (nameField_.contains(e.where)) {
        listHasKeys_ = false;
        invalid();
        return MouseResult::handledNoCapture;
    }
    if (list_.contains(e.where)) {
        if (scrolls() && e.where.x >= scrollTrack().left) {
            // The scroll bar: a page towards the click.
            const Rect thumb = scrollThumb();
            if (e.where.y < thumb.top)
                scrollBy(-visibleRows_);
            else if (e.where.y >= thumb.bottom)
                scrollBy(visibleRows_);
            return MouseResult::handledNoCapture;
        }
        const int row = rowAt(e.where);
        if (row < 0)
            return MouseResult::handledNoCapture;
        select(row);
        if (e.doubleClick) {
            // A copy, since openFolder() replaces entries_.
            const Entry entry = entries_[std::size_t(row)];
            if (entry.folder)
                openFolder(folder_ / text::pathFromUtf8(entry.name));
            else
                take(entry.name); // may finish: nothing after it
        }
        return MouseResult::handledNoCapture;
    }
    return MouseResult::handledNoCapture;
}

void FileChooserView::onMouseUp(const MouseEvent& e)
{
    if (question_) {
        question_->onMouseUp(e);
        invalid();
        // The question's callback only records the button; it is taken up here, after the
        // question's own handler has returned.
        takeQuestionAnswer();
        return;
    }
    // held_ is cleared before acting, because the action may open a folder or finish.
    const Held held = held_;
    held_ = Held::none;
    invalid();
    if (held == Held::up && up_.contains(e.where))
        openFolder(folder_.parent_path(), text::utf8FromPath(folder_.filename()));
    else if (held == Held::ok && ok_.contains(e.where))
        activate();
    else if (held == Held::cancel && cancel_.contains(e.where))
        finish(std::nullopt);
}

void FileChooserView::onMouseCancelled()
{
    if (question_)
        question_->onMouseCancelled();
    held_ = Held::none;
    invalid();
}

bool FileChooserView::onWheel(const MouseEvent& e)
{
    if (!question_)
        scrollBy(e.wheel > 0 ? -3 : e.wheel < 0 ? 3 : 0);
    return true;
}

bool FileChooserView::onKeyDown(const KeyEvent& e)
{
    if (question_) {
        question_->onKeyDown(e);
        invalid();
        takeQuestionAnswer();
        return true;
    }
    // Every key is consumed.
    const int count = int(entries_.size());
    switch (e.key) {
    case Key::escape: finish(std::nullopt); return true;
    case Key::enter: activate(); return true;
    // With nothing selected, up and down select the first row, and paging counts from the first
    // row.
    case Key::up: select(selected_ < 0 ? 0 : selected_ - 1); return true;
    case Key::down: select(selected_ < 0 ? 0 : selected_ + 1); return true;
    case Key::pageUp: select(std::max(selected_, 0) - visibleRows_); return true;
    case Key::pageDown: select(std::max(selected_, 0) + visibleRows_); return true;
    case Key::home: select(0); return true;
    // An empty list gives select(-1), which does nothing.
    case Key::end: select(count - 1); return true;
    case Key::left:
        // Left and right move between folders only while the list has the keys or the name is
        // empty; at the root, parent_path() is the root itself, so the root is reopened.
        if (listHasKeys_ || name_.empty())
            openFolder(folder_.parent_path(), text::utf8FromPath(folder_.filename()));
        return true;
    case Key::right:
        if ((listHasKeys_ || name_.empty()) && selected_ >= 0 && entries_[std::size_t(selected_)].folder)
            openFolder(folder_ / text::pathFromUtf8(entries_[std::size_t(selected_)].name));
        return true;
    case Key::character:
        // 8 and 127 delete; other codes below 32 and those from 128 to 0x9F are dropped; any edit
        // gives the keys to the name and clears the note.
        if (e.character == 8 || e.character == 127) {
            // The whole last character, however many bytes it takes.
            name_.erase(text::previousBoundary(name_, name_.size()));
        } else if (e.character >= 32 && (e.character < 127 || e.character >= 0xA0)) {
            text::appendUtf8(name_, e.character);
        } else {
            return true;
        }
        listHasKeys_ = false;
        status_.clear();
        invalid();
        return true;
    }
    return true;
}

void FileChooserView::activate()
{
    const bool folderSelected = selected_ >= 0 && entries_[std::size_t(selected_)].folder;
    // Enter or OK opens the selected folder unless a name has been typed in the field, in which
    // case the name wins.
    if (folderSelected && (listHasKeys_ || name_.empty())) {
        openFolder(folder_ / text::pathFromUtf8(entries_[std::size_t(selected_)].name));
        return;
    }
    if (name_.empty()) {
        // The note differs for save and open choosers.
        status_ = options_.save ? "Type a name for the file." : "Choose a file.";
        invalid();
        return;
    }
    take(name_);
}

void FileChooserView::take(const std::string& typed)
{
    fs::path path;
    // "~" and names starting with "~/" are taken from the home folder: "~/a.sxp" becomes
    // home/a.sxp and "~" the home folder; other relative names go under the shown folder.
    if (typed == "~" || typed.rfind("~/", 0) == 0)
        path = homeFolder() /
               text::pathFromUtf8(std::string_view(typed).substr(std::min<std::size_t>(2, typed.size())));
    else if (const fs::path given = text::pathFromUtf8(typed); given.is_absolute())
        path = given;
    else
        path = folder_ / given;
    std::error_code ec;
    // A folder opens and empties the name field, in either mode.
    if (fs::is_directory(path, ec)) {
        name_.clear();
        openFolder(path);
        return;
    }
    // An open chooser takes only an existing regular file, with no extension added.
    if (!options_.save) {
        if (!fs::is_regular_file(path, ec)) {
            status_ = inQuotes(typed) + " was not found.";
            invalid();
            return;
        }
        finish(text::utf8FromPath(path));
        return;
    }
    // Only a name with no extension gets the default: "song" becomes "song.sxp", while "song.txt"
    // stays.
    if (!options_.defaultExtension.empty() && path.extension().empty())
        path += "." + options_.defaultExtension;
    if (!fs::is_directory(path.parent_path(), ec)) {
        status_ = "That folder does not exist.";
        invalid();
        return;
    }
    // Checked again after the extension is added, since the longer name can be a folder.
    if (fs::is_directory(path, ec)) {
        status_ = "A folder has that name.";
        invalid();
        return;
    }
    // An existing file is only replaced after the question's Yes.
    if (fs::exists(path, ec)) {
        askReplace(path);
        return;
    }
    finish(text::utf8FromPath(path));
}

void FileChooserView::askReplace(const fs::path& path)
{
    replacing_ = path;
    questionAnswer_ = -1;
    // The question covers the whole view; its callback records the pressed button's index, Yes
    // being 0.
    question_ = std::make_unique<MessageBoxView>(
        size(), replaceQuestion(text::utf8FromPath(path)),
        std::vector<std::string>{"Yes", "No"}, [this](int button) { questionAnswer_ = button; });
    invalid();
}

void FileChooserView::takeQuestionAnswer()
{
    // -1 means the question is still open; any answer closes it, and only Yes finishes with the
    // stored path, while No leaves the chooser as it was.
    if (questionAnswer_ < 0)
        return;
    const bool replace = questionAnswer_ == 0;
    questionAnswer_ = -1;
    question_.reset();
    invalid();
    if (replace)
        finish(text::utf8FromPath(replacing_));
}

void FileChooserView::finish(std::optional<std::string> path)
{
    // The callback is moved out and emptied before it runs, so a second finish() does nothing and
    // nothing touches this after the call, which may destroy it.
    Chosen chosen = std::move(chosen_);
    chosen_ = nullptr;
    if (chosen)
        chosen(std::move(path)); // may destroy this chooser
}

} // namespace gui
