/*
 * Queues modal boxes (messages, questions with buttons, file choosers) and shows them one at a
 * time as the modal view of a gui::Frame. Each request is a Pending that holds three things: a
 * maker that builds the view for the frame's size, a dropped callback for when the request can't
 * be shown, and an answerNeeded flag. enqueue appends a request, and showNext moves the front one
 * into current_ when no box is shown. A box's handler calls finished, which parks the view in
 * done_ and shows the next one. Clearing the frame drops the current request and every waiting
 * one.
 */
#include "editor/InEditorDialogs.h"

#include "gui/FileChooserView.h"
#include "gui/Frame.h"
#include "gui/MessageBoxView.h"
#include "text/Utf8Path.h"

#include <cstdio>

namespace editor {

InEditorDialogs::InEditorDialogs() = default;

// Clearing the frame here runs the dropped callbacks, so callers still waiting get their answer
// before the object goes.
InEditorDialogs::~InEditorDialogs() { setFrame(nullptr); }

void InEditorDialogs::setFrame(gui::Frame* frame)
{
    if (frame == frame_)
        return;
    // The frame's modal view is cleared only when it is this object's box, so a view set by other
    // code stays.
    if (frame_ && current_ && frame_->modalView() == current_.get())
        frame_->clearModalView();
    frame_ = frame;
    if (!frame_) {
        dropAll();
        return;
    }
    // showNext does nothing while a box is current, so a switch between two frames keeps the
    // current box.
    showNext();
}

void InEditorDialogs::showMessage(const std::string& text)
{
    // When the box can't be shown, the text goes to stderr and is not lost.
    enqueue({[this, text](const gui::Rect& area) -> std::unique_ptr<gui::View> {
                 return std::make_unique<gui::MessageBoxView>(area, text, std::vector<std::string>{"OK"},
                                                              [this](int) { finished(); });
             },
             [text] { std::fprintf(stderr, "%s\n", text.c_str()); }, false});
}

void InEditorDialogs::ask(const std::string& text, std::vector<std::string> buttons, Answered answered)
{
    // The maker and the dropped callback both need the callback, and std::function needs a
    // copyable target, so the two share it.
    auto shared = std::make_shared<Answered>(std::move(answered));
    // A dropped question answers with the last button: for {"Yes", "No", "Cancel"} that is 2.
    const int last = int(buttons.size()) - 1;
    enqueue({[this, text, buttons, shared](const gui::Rect& area) -> std::unique_ptr<gui::View> {
                 return std::make_unique<gui::MessageBoxView>(area, text, buttons, [this, shared](int button) {
                     // finished runs before the answer, so any request the answer makes finds the
                     // old box already gone.
                     finished();
                     (*shared)(button);
                 });
             },
             [shared, last] { (*shared)(last); }});
}

void InEditorDialogs::chooseFile(const FileDialog& dialog, PlatformServices::FileChosen done)
{
    auto shared = std::make_shared<PlatformServices::FileChosen>(std::move(done));
    enqueue({[this, dialog, shared](const gui::Rect& area) -> std::unique_ptr<gui::View> {
                 gui::FileChooserView::Options options{dialog.title, dialog.filterName, dialog.pattern,
                                                       dialog.defaultExtension, dialog.save, lastFolder_};
                 return std::make_unique<gui::FileChooserView>(
                     area, std::move(options), [this, shared](std::optional<std::string> path) {
                         // The next chooser opens in this folder, because the options read
                         // lastFolder_ when the view is made.
                         if (path)
                             lastFolder_ = text::pathFromUtf8(*path).parent_path();
                         finished();
                         (*shared)(std::move(path));
                     });
             },
             [shared] { (*shared)(std::nullopt); }});
}

void InEditorDialogs::enqueue(Pending pending)
{
    // Without a frame nothing can be shown, so the request is answered as dropped at once.
    if (!frame_) {
        pending.dropped();
        return;
    }
    waiting_.push_back(std::move(pending));
    if (!current_)
        showNext();
}

void InEditorDialogs::showNext()
{
    if (current_ || !frame_ || waiting_.empty())
        return;
    Pending next = std::move(waiting_.front());
    waiting_.pop_front();
    // A press in progress (the click that asked for the box) ends first.
    frame_->cancelPress();
    current_ = next.make(frame_->size());
    // Only requests that need an answer keep a dropped callback while shown; finished or dropAll
    // uses it.
    if (next.answerNeeded)
        currentDropped_ = std::move(next.dropped);
    frame_->setModalView(current_.get(), nullptr);
}

void InEditorDialogs::finished()
{
    // Called from inside the box's own handler: keep it alive until idle.
    if (frame_ && frame_->modalView() == current_.get())
        frame_->clearModalView();
    done_.push_back(std::move(current_));
    // The box has answered, so it must not be answered again as dropped.
    currentDropped_ = nullptr;
    showNext();
}

void InEditorDialogs::dropAll()
{
    // Callbacks may call back into this object, so the loop walks a local copy and not waiting_
    // itself.
    std::deque<Pending> waiting = std::move(waiting_);
    waiting_.clear();
    std::function<void()> currentDropped = std::move(currentDropped_);
    currentDropped_ = nullptr;
    if (current_)
        done_.push_back(std::move(current_));
    if (currentDropped)
        currentDropped();
    for (Pending& p : waiting)
        p.dropped();
}

} // namespace editor
