#include "host/studio/automation.h"
#include "host/cli.h"
#include "host/process.h"
#include "host/studio/background.h"
#include "host/studio/prompts.h"
#include "host/studio/studio.h"
#include "platform/ui/clipboard.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

// Puts back text that was split at blanks. Runs of blanks have been lost by then: "Save   as"
// comes back as "Save as".
std::string JoinFrom(const std::vector<std::string>& words, size_t first) {
    std::string s;
    for (size_t i = first; i < words.size(); ++i)
        s += (i > first ? " " : "") + words[i];
    return s;
}

// A menu item by the labels on its way ("Edit > Undo"), as a person reads
// them: without mnemonics, keys and a closing "...". A label matches exactly
// or as the start of the item's ("Undo" is "Undo Move").
wxMenuItem* FindMenuItem(wxMenuBar* bar, const std::string& path) {
    std::vector<wxString> parts;
    // "Edit > Undo" has its separator at 4, so the first part is "Edit" and the search goes on at
    // 4 + 3 = 7. The last part is the one with no separator after it.
    for (size_t at = 0;;) {
        const size_t sep = path.find(" > ", at);
        parts.push_back(
            wxString::FromUTF8(path.substr(at, sep == std::string::npos ? std::string::npos : sep - at)));
        if (sep == std::string::npos)
            break;
        at = sep + 3;
    }
    // A path needs a menu and at least one item; a bare "Edit" finds nothing.
    if (!bar || parts.size() < 2)
        return nullptr;
    const int top = bar->FindMenu(parts[0]);
    if (top == wxNOT_FOUND)
        return nullptr;
    wxMenu* menu = bar->GetMenu(size_t(top));
    wxMenuItem* found = nullptr;
    for (size_t i = 1; i < parts.size(); ++i) {
        // Null when the previous part named an item without a submenu although the path goes on.
        if (!menu)
            return nullptr;
        found = nullptr;
        auto text = [](wxMenuItem* item) {
            wxString t = item->GetItemLabelText();
            t.EndsWith("...", &t);
            return t;
        };
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator() && text(item) == parts[i])
                found = item;
        // Prefixes count only when no label matched exactly, so an item "Save" wins over "Save As"
        // wherever it stands. The added blank keeps "Undo" from matching "Undoable"; among several
        // prefix matches the first wins.
        if (!found)
            for (wxMenuItem* item : menu->GetMenuItems())
                if (!found && !item->IsSeparator() && text(item).StartsWith(parts[i] + " "))
                    found = item;
        if (!found)
            return nullptr;
        menu = found->GetSubMenu();
    }
    return found;
}

// The whole word must be a number. stoi reads "12px" as 12 and stops after 2 of 4 characters,
// which ends in the same error as "abc" or a value too large for int.
int ToInt(const std::string& s, int line) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size())
            return v;
    } catch (const std::exception&) {
    }
    throw std::runtime_error("line " + std::to_string(line) + ": not a number: " + s);
}

// dynamic_cast rather than wxDynamicCast: the macro static-casts its argument
// to the target type before checking it, which is undefined for other types.
wxDialog* ModalDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShown() && d->IsModal())
            return d;
    // Null means no modal dialog is up; RunSheetStep takes that as "not open yet", SheetAction as
    // an error.
    return nullptr;
}

// Depth first, the root included. A window with the right id but another type does not end the
// search, which goes on among its children and siblings.
template <class T> T* FindChild(wxWindow* root, int id) {
    if (!root)
        return nullptr;
    if (root->GetId() == id)
        if (T* t = dynamic_cast<T*>(root))
            return t;
    for (wxWindow* c : root->GetChildren())
        if (T* t = FindChild<T>(c, id))
            return t;
    return nullptr;
}

template <class T> T* FindFirst(wxWindow* root) {
    if (!root)
        return nullptr;
    if (T* t = dynamic_cast<T*>(root))
        return t;
    for (wxWindow* c : root->GetChildren())
        if (T* t = FindFirst<T>(c))
            return t;
    return nullptr;
}

// Either the id or the label is enough, so a button is found whether the dialog uses the stock id
// or only the text. Hidden buttons are passed over.
wxButton* FindButton(wxWindow* root, const wxString& label, int id) {
    if (!root)
        return nullptr;
    if (auto* b = dynamic_cast<wxButton*>(root);
        b && (b->GetId() == id || b->GetLabel() == label) && b->IsShown())
        return b;
    for (wxWindow* c : root->GetChildren())
        if (wxButton* b = FindButton(c, label, id))
            return b;
    return nullptr;
}

// Setting a check box or a list from code raises no event in wxWidgets, so the dialog's handlers
// would not notice the change. This delivers the event a click would have caused, and returns
// after the handlers have run.
void Send(wxWindow* w, wxEventType type, int intValue = 0) {
    wxCommandEvent e(type, w->GetId());
    e.SetEventObject(w);
    e.SetInt(intValue);
    w->GetEventHandler()->ProcessEvent(e);
}

// The real screen, as a person sees it: imagemagick's import. The window
// shot is painted first and the events waiting are handled, so the picture
// shows the state the script has reached rather than one a tick behind.
void Screenshot(const std::string& path, wxWindow* shown) {
    if (shown) {
        shown->Refresh();
        shown->Update();
    }
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxYield();
    const std::optional<int> status = RunProgram({"import", "-window", "root", path});
    if (!status)
        throw std::runtime_error("cannot start import (imagemagick) for the screenshot");
    if (*status != 0)
        throw std::runtime_error("import failed for " + path);
}

// Steps that may run while the sheet is open.
bool InSheet(const ScriptStep& s) {
    return s.words[0] == "sheet" || s.words[0] == "wait" || s.words[0] == "screenshot";
}

// Applies one "sheet ..." command to the open modal dialog.
void SheetAction(const ScriptStep& s) {
    wxDialog* d = ModalDialog();
    if (!d)
        throw std::runtime_error("no dialog is open");
    const std::string& what = s.words[1];
    auto arg = [&](size_t i) {
        if (s.words.size() <= i)
            throw std::runtime_error("sheet " + what + " needs more arguments");
        return s.words[i];
    };
    if (what == "page") {
        wxBookCtrlBase* book = FindFirst<wxBookCtrlBase>(d);
        if (!book)
            throw std::runtime_error("the dialog has no pages");
        book->SetSelection(size_t(ToInt(arg(2), s.line)));
    } else if (what == "set") {
        const int id = ToInt(arg(2), s.line);
        std::string text;
        for (size_t i = 3; i < s.words.size(); ++i)
            text += (i > 3 ? " " : "") + s.words[i];
        if (auto* picker = FindChild<wxDirPickerCtrl>(d, id)) {
            picker->SetPath(wxString::FromUTF8(text));
            return;
        }
        wxTextCtrl* t = FindChild<wxTextCtrl>(d, id);
        if (!t)
            throw std::runtime_error("no edit control " + std::to_string(id));
        t->SetValue(wxString::FromUTF8(text));
    } else if (what == "check") {
        wxCheckBox* c = FindChild<wxCheckBox>(d, ToInt(arg(2), s.line));
        if (!c)
            throw std::runtime_error("no check box " + arg(2));
        c->SetValue(ToInt(arg(3), s.line) != 0);
        Send(c, wxEVT_CHECKBOX, c->GetValue());
    } else if (what == "choose") {
        const int id = ToInt(arg(2), s.line), index = ToInt(arg(3), s.line);
        // The toolkit takes an index past the end without a word; a script
        // that asks for one has gone wrong and must say so.
        const auto inRange = [&](unsigned count) {
            if (index < 0 || unsigned(index) >= count)
                throw std::runtime_error("list " + std::to_string(id) + " has " + std::to_string(count) +
                                         " entries; there is no entry " + std::to_string(index));
        };
        if (wxChoice* c = FindChild<wxChoice>(d, id)) {
            inRange(c->GetCount());
            c->SetSelection(index);
            Send(c, wxEVT_CHOICE, index);
        } else if (wxComboBox* cb = FindChild<wxComboBox>(d, id)) {
            inRange(cb->GetCount());
            cb->SetSelection(index);
            Send(cb, wxEVT_COMBOBOX, index);
        } else {
            throw std::runtime_error("no list " + std::to_string(id));
        }
    } else if (what == "press") {
        // Any button by its label as shown ("Don't Save"), mnemonic aside.
        const wxString label = wxString::FromUTF8(JoinFrom(s.words, 2));
        std::function<wxButton*(wxWindow*)> find = [&](wxWindow* w) -> wxButton* {
            if (auto* b = dynamic_cast<wxButton*>(w); b && b->IsShown() && b->GetLabelText() == label)
                return b;
            for (wxWindow* c : w->GetChildren())
                if (wxButton* b = find(c))
                    return b;
            return nullptr;
        };
        wxButton* b = find(d);
        if (!b)
            throw std::runtime_error("no button " + JoinFrom(s.words, 2));
        Send(b, wxEVT_BUTTON);
    } else if (what == "expect-title") {
        const std::string want = JoinFrom(s.words, 2), got = d->GetTitle().ToStdString(wxConvUTF8);
        if (got != want)
            throw std::runtime_error("the dialog's title is '" + got + "'");
    } else if (what == "ok" || what == "cancel") {
        wxButton* b = what == "ok" ? FindButton(d, "OK", wxID_OK) : FindButton(d, "Cancel", wxID_CANCEL);
        if (!b)
            throw std::runtime_error("no " + what + " button");
        Send(b, wxEVT_BUTTON);
    } else {
        throw std::runtime_error("unknown sheet command " + what);
    }
}

// The window's event loop, watched by a timer of the script's own: how many
// times it came round while the steps ran and the longest it went without.
class LoopWatch : public wxTimer {
  public:
    void Begin() {
        m_ticks = 0;
        m_longest = 0;
        m_busy = false;
        m_last = wxGetLocalTimeMillis();
        Start(kEveryMs);
    }
    void Notify() override {
        Tick();
        m_busy = m_busy || wxIsBusy();
    }
    // Stops watching; the time since the last tick counts as a gap too.
    void End() {
        Tick();
        Stop();
    }
    int Ticks() const { return m_ticks; }
    long long Longest() const { return m_longest; }
    bool SawBusyPointer() const { return m_busy; }
    static constexpr int kEveryMs = 20;

  private:
    void Tick() {
        const wxLongLong now = wxGetLocalTimeMillis();
        m_longest = std::max(m_longest, (now - m_last).GetValue());
        m_last = now;
        ++m_ticks;
    }
    int m_ticks = 0;
    long long m_longest = 0;
    bool m_busy = false;
    wxLongLong m_last;
};

class Runner : public wxTimer {
  public:
    Runner(StudioFrame* frame, std::vector<ScriptStep> steps, std::function<void(int)> done)
        : m_frame(frame), m_steps(std::move(steps)), m_done(std::move(done)) {}

    // The short delay lets the event loop get going before the first step.
    void Start() { StartOnce(50); }

    void Notify() override {
        if (m_inSheet) {
            RunSheetStep();
            return;
        }
        if (m_next >= m_steps.size())
            return Finish(0);
        const ScriptStep step = m_steps[m_next++];
        const int told = ScriptedMessagesTold();
        try {
            if (step.line != m_untilLine) { // a retried check is told once
                std::printf("studio script %d: %s\n", step.line, TerminalText(Join(step.words)).c_str());
                std::fflush(stdout);
            }
            const bool goOn = Run(step);
            // A message the studio would have shown a person (written to
            // stderr) is a failure of the step that caused it.
            if (ScriptedMessagesTold() != told)
                throw std::runtime_error("it gave the message above, which nobody can answer in a script");
            if (goOn)
                StartOnce(m_delay);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "studio script line %d failed: %s\n", step.line, e.what());
            Finish(1);
        }
    }

  private:
    static std::string Join(const std::vector<std::string>& w) {
        std::string s;
        for (const auto& x : w)
            s += (s.empty() ? "" : " ") + x;
        return s;
    }

    // Ends the session. The timer stops first so no further step can run, and an open dialog is
    // cancelled because its modal loop would otherwise keep waiting. done is called while the
    // frame still exists, since destroying the frame also deletes this object.
    void Finish(int code) {
        Stop();
        if (ModalDialog())
            ModalDialog()->EndModal(wxID_CANCEL);
        m_done(code);
        m_frame->Document().SetDirty();
        // A scripted session never asks about unsaved changes.
        m_frame->Destroy();
    }

    // Runs the sheet's steps from inside its modal loop, one per tick.
    void RunSheetStep() {
        if (!ModalDialog()) {
            if (++m_waits > 100) {
                std::fprintf(stderr, "studio script: the sheet never opened\n");
                m_inSheet = false;
                return Finish(1);
            }
            StartOnce(50);
            return;
        }
        if (m_sheetNext >= m_sheet.size()) {
            // Long work's progress ends by itself, when the work does.
            if (ModalDialog()->GetName() == kProgressDialogName) {
                StartOnce(50);
                return;
            }
            std::fprintf(
                stderr,
                "studio script: the sheet was left open (end it with 'sheet ok' or 'sheet cancel')\n");
            m_inSheet = false;
            return Finish(1);
        }
        const ScriptStep step = m_sheet[m_sheetNext++];
        int delay = 150;
        try {
            std::printf("studio script %d: %s\n", step.line, Join(step.words).c_str());
            std::fflush(stdout);
            if (step.words[0] == "wait")
                delay = ToInt(step.words[1], step.line);
            else if (step.words[0] == "screenshot")
                Screenshot(step.words[1], ModalDialog());
            else
                SheetAction(step);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "studio script line %d failed: %s\n", step.line, e.what());
            m_failed = true;
            m_sheetNext = m_sheet.size();
            if (ModalDialog())
                ModalDialog()->EndModal(wxID_CANCEL);
            return;
        }
        StartOnce(delay);
    }

    // One row per command in kCommands below; each handler runs one step.
    bool Run(const ScriptStep& s);

    StudioPlayer* Player(const std::string& id) {
        StudioPlayer* p = m_frame->Document().Find(id);
        if (!p)
            throw std::runtime_error("no player " + id);
        return p;
    }

  public:
    void Insert(const ScriptStep& s) { m_frame->InsertPlayer(s.words.size() > 1 ? s.words[1] : ""); }
    void Select(const ScriptStep& s) {
        std::vector<std::string> ids;
        for (size_t i = 1; i < s.words.size(); ++i)
            ids.push_back(Player(s.words[i])->id);
        m_frame->Canvas().SetSelection(ids);
    }
    // A click at a point of the canvas window, as the mouse gives it: the
    // zoom and the scrolling decide which page point it is.
    void ClickClient(const ScriptStep& s) {
        DesignCanvas& canvas = m_frame->Canvas();
        const wxPoint page = canvas.ToPage(wxPoint(ToInt(s.words[1], s.line), ToInt(s.words[2], s.line)));
        canvas.PressAt(page, s.words.size() > 3 && s.words[3] == "shift");
        canvas.Release();
    }
    // A rubber band from one page point to another; "shift" adds to the selection.
    void Band(const ScriptStep& s) {
        DesignCanvas& canvas = m_frame->Canvas();
        const wxPoint from(ToInt(s.words[1], s.line), ToInt(s.words[2], s.line));
        const wxPoint to(ToInt(s.words[3], s.line), ToInt(s.words[4], s.line));
        canvas.PressAt(from, s.words.size() > 5 && s.words[5] == "shift");
        canvas.DragTo(to);
        canvas.Release();
    }
    void ExpectSelection(const ScriptStep& s) {
        const std::vector<std::string> want(s.words.begin() + 1, s.words.end());
        const std::vector<std::string> got = m_frame->Canvas().Selection();
        if (got != want)
            throw std::runtime_error("the selection is '" + JoinFrom(got, 0) + "'");
    }
    void ExpectZoom(const ScriptStep& s) {
        DesignCanvas& canvas = m_frame->Canvas();
        if (s.words[1] == "fit") {
            const int room = canvas.GetClientSize().x - 2 * DesignCanvas::kMargin;
            if (!canvas.ZoomFits() || canvas.PageWidth() * canvas.Zoom() > room + 0.5 ||
                (canvas.Zoom() < 1 && canvas.PageWidth() * canvas.Zoom() < room - 1))
                throw std::runtime_error("the page, " + std::to_string(canvas.PageWidth()) + " px at " +
                                         std::to_string(canvas.Zoom()) + ", does not fit the canvas's " +
                                         std::to_string(room) + " px");
            return;
        }
        const int got = int(m_frame->Canvas().Zoom() * 100 + 0.5);
        if (got != ToInt(s.words[1], s.line))
            throw std::runtime_error("the zoom is " + std::to_string(got) + "%");
    }
    // The guides of a drag held at DX DY from the middle of a player, before its release.
    void ExpectGuides(const ScriptStep& s) {
        DesignCanvas& canvas = m_frame->Canvas();
        StudioPlayer* p = Player(s.words[1]);
        const wxPoint from((p->bounds.left + p->bounds.right) / 2, (p->bounds.top + p->bounds.bottom) / 2);
        canvas.Select(p->id);
        canvas.PressAt(from);
        canvas.DragTo(from + wxPoint(ToInt(s.words[2], s.line), ToInt(s.words[3], s.line)));
        const Snap g = canvas.Guides();
        canvas.Release();
        std::string got;
        for (int x : g.xGuides)
            got += (got.empty() ? "x" : " x") + std::to_string(x);
        for (int y : g.yGuides)
            got += (got.empty() ? "y" : " y") + std::to_string(y);
        const std::string want = JoinFrom(s.words, 4);
        if (got != want)
            throw std::runtime_error("the guides are '" + got + "'");
    }
    // Puts text on the system clipboard, as another program would.
    void Clipboard(const ScriptStep& s) {
        if (!LvxSetClipboardText(CString::FromUtf8(JoinFrom(s.words, 1))))
            throw std::runtime_error("the clipboard could not be opened");
    }
    // Waits, with the event loop running, until a file exists: another
    // program's step that this session waits for.
    void WaitForFile(const ScriptStep& s) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(s.words[1])) {
            if (std::chrono::steady_clock::now() > until)
                throw std::runtime_error(s.words[1] + " did not appear within a minute");
            wxYield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void Drag(const ScriptStep& s) {
        DesignCanvas& canvas = m_frame->Canvas();
        StudioPlayer* p = Player(s.words[1]);
        const bool freely = s.words.size() > 4;
        if (freely && s.words[4] != "free")
            throw std::runtime_error(s.words[0] + " takes 'free' after its distance, for a drag with Alt");
        if (!canvas.IsSelected(p->id))
            canvas.Select(p->id);
        const wxPoint from = s.words[0] == "drag" ? wxPoint((p->bounds.left + p->bounds.right) / 2,
                                                            (p->bounds.top + p->bounds.bottom) / 2)
                                                  : wxPoint(p->bounds.right, p->bounds.bottom);
        const wxPoint by(ToInt(s.words[2], s.line), ToInt(s.words[3], s.line));
        canvas.PressAt(from);
        canvas.DragTo(from + wxPoint(by.x / 2, by.y / 2), freely);
        canvas.DragTo(from + by, freely);
        canvas.Release();
    }
    void Drop(const ScriptStep& s) {
        // Files dropped onto the middle of the player, as from a file manager.
        StudioPlayer* p = Player(s.words[1]);
        const wxPoint at((p->bounds.left + p->bounds.right) / 2, (p->bounds.top + p->bounds.bottom) / 2);
        // Its progress dialog's Cancel is a dialog step.
        bool dropped = false;
        WithDialogSteps([&] {
            dropped = m_frame->Canvas().DropFilesAt(
                at, std::vector<std::string>(s.words.begin() + 2, s.words.end()));
        });
        if (!dropped)
            throw std::runtime_error("nothing to drop onto at the middle of " + p->id);
    }
    void Properties(const ScriptStep& s) {
        StudioPlayer* p = Player(s.words[1]);
        // The sheet's Help button leaves it open, so only OK and Cancel end its steps.
        WithDialogSteps([&] { m_frame->EditPlayer(p->id); }, "sheet", false);
    }
    void Sheet(const ScriptStep&) { throw std::runtime_error("'sheet' commands must follow 'properties'"); }
    void Page(const ScriptStep& s) { m_frame->SwitchPage(size_t(ToInt(s.words[1], s.line))); }
    void PageAdd(const ScriptStep& s) { m_frame->AddPage(s.words[1], JoinFrom(s.words, 2)); }
    void PageRename(const ScriptStep& s) { m_frame->RenamePage(s.words[1], JoinFrom(s.words, 2)); }
    void PageRemove(const ScriptStep&) { m_frame->RemovePage(); }
    void ExpectPage(const ScriptStep& s) {
        const StudioDocument& doc = m_frame->Document();
        const ProjectPage& page = doc.Pages()[doc.CurrentPage()];
        if (page.name != s.words[1])
            throw std::runtime_error("the page designed is " + page.name + ", not " + s.words[1]);
    }
    void Breakpoint(const ScriptStep& s) { m_frame->SwitchBreakpoint(ToInt(s.words[1], s.line)); }
    void Save(const ScriptStep& s) { m_frame->SaveProject(s.words[1]); }
    void Open(const ScriptStep& s) { m_frame->OpenProject(s.words[1]); }
    void Publish(const ScriptStep& s) {
        const auto& w = s.words;
        if (w.size() == 3 && w[2] != "--local-fonts")
            throw std::runtime_error("publish takes DIR and, at most, --local-fonts");
        // A page there of someone else's is asked about: the dialog steps answer.
        PublishSettings settings;
        settings.localFonts = w.size() == 3;
        WithDialogSteps([&] { m_frame->PublishTo(w[1], settings); });
    }
    void TakeScreenshot(const ScriptStep& s) { Screenshot(s.words[1], m_frame); }
    void Wait(const ScriptStep& s) { m_delay = ToInt(s.words[1], s.line); }
    void ExpectPlayers(const ScriptStep& s) {
        const size_t n = m_frame->Document().Players().size();
        if (int(n) != ToInt(s.words[1], s.line))
            throw std::runtime_error("expected " + s.words[1] + " players, found " + std::to_string(n));
    }
    void ExpectBounds(const ScriptStep& s) {
        const auto& w = s.words;
        StudioPlayer* p = Player(w[1]);
        const RECT want{ToInt(w[2], s.line), ToInt(w[3], s.line), ToInt(w[4], s.line), ToInt(w[5], s.line)};
        const RECT& b = p->bounds;
        if (b.left != want.left || b.top != want.top || b.right != want.right || b.bottom != want.bottom)
            throw std::runtime_error("bounds of " + p->id + " are " + std::to_string(b.left) + "," +
                                     std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                                     std::to_string(b.bottom));
    }
    void Menu(const ScriptStep& s) {
        // Sent as a click on the item is: the frame's own handler runs.
        const std::string path = JoinFrom(s.words, 1);
        wxMenuItem* item = FindMenuItem(m_frame->GetMenuBar(), path);
        if (!item)
            throw std::runtime_error("no menu item " + path);
        if (!item->IsEnabled())
            throw std::runtime_error("the menu item " + path + " is disabled");
        WithDialogSteps([&] {
            wxCommandEvent e(wxEVT_MENU, item->GetId());
            e.SetEventObject(m_frame);
            m_frame->ProcessWindowEvent(e);
        });
    }
    void Nudge(const ScriptStep& s) {
        // A player of the selection nudges the whole selection, as the arrow keys do.
        if (!m_frame->Canvas().IsSelected(Player(s.words[1])->id))
            m_frame->Canvas().Select(Player(s.words[1])->id);
        m_frame->Canvas().Nudge(ToInt(s.words[2], s.line), ToInt(s.words[3], s.line));
    }
    void SaveAs(const ScriptStep& s) {
        if (!m_frame->SaveProjectAs(s.words[1]))
            throw std::runtime_error("save-as " + s.words[1] + " did not save");
    }
    // As the window's close button: unsaved changes are asked about.
    void Close(const ScriptStep&) {
        WithDialogSteps([&] { m_frame->Close(); });
    }
    void ExpectStatus(const ScriptStep& s) {
        const int field = ToInt(s.words[1], s.line);
        if (field < 0 || field >= m_frame->GetStatusBar()->GetFieldsCount())
            throw std::runtime_error("the status line has no field " + s.words[1]);
        const std::string want = JoinFrom(s.words, 2),
                          got = m_frame->GetStatusBar()->GetStatusText(field).ToStdString(wxConvUTF8);
        if (got != want)
            throw std::runtime_error("status field " + s.words[1] + " is '" + got + "'");
    }
    void ExpectDirty(const ScriptStep& s) {
        const bool dirty = m_frame->Document().Dirty();
        if (dirty != (ToInt(s.words[1], s.line) != 0))
            throw std::runtime_error(std::string("the document is ") + (dirty ? "" : "not ") + "dirty");
    }
    void ExpectTracks(const ScriptStep& s) {
        StudioPlayer* p = Player(s.words[1]);
        const int n = p->element->GetAssetCount() / 2;
        if (n != ToInt(s.words[2], s.line))
            throw std::runtime_error(p->id + " holds " + std::to_string(n) + " tracks, not " + s.words[2]);
    }
    // "until MS expect-...": the check again on each tick until it holds, for
    // what another program does to the studio (a real drag and drop); it
    // fails with the check's own message once MS have passed.
    void Until(const ScriptStep& s);
    void Quit(const ScriptStep&) { m_next = m_steps.size(); }
    void WatchLoop(const ScriptStep&) { m_watch.Begin(); }
    // expect-loop MAX-GAP-MS MIN-TICKS [busy]: since watch-loop, the window's
    // loop never stood still longer than the gap, came round often enough,
    // and (with busy) showed the busy pointer meanwhile.
    void ExpectLoop(const ScriptStep& s) {
        if (!m_watch.IsRunning())
            throw std::runtime_error("expect-loop needs a watch-loop before it");
        m_watch.End();
        const int maxGap = ToInt(s.words[1], s.line), minTicks = ToInt(s.words[2], s.line);
        const bool busy = s.words.size() > 3;
        if (busy && s.words[3] != "busy")
            throw std::runtime_error("expect-loop takes MAX-GAP-MS MIN-TICKS and, at most, busy");
        std::printf("studio script %d: the window's loop came round %d times, at most %lld ms apart%s\n",
                    s.line, m_watch.Ticks(), m_watch.Longest(),
                    m_watch.SawBusyPointer() ? ", with the busy pointer" : "");
        if (m_watch.Longest() > maxGap)
            throw std::runtime_error("the window stood still for " + std::to_string(m_watch.Longest()) +
                                     " ms, longer than " + s.words[1]);
        if (m_watch.Ticks() < minTicks)
            throw std::runtime_error("the window's loop came round only " + std::to_string(m_watch.Ticks()) +
                                     " times, fewer than " + s.words[2]);
        if (busy && !m_watch.SawBusyPointer())
            throw std::runtime_error("the busy pointer was never shown");
    }

  private:
    // Runs an action that may open a modal dialog: the "sheet" steps that
    // follow it, up to the one that closes the dialog, run inside it; a
    // dialog that opens with no steps for it fails the script instead of
    // waiting for a person. A press ends the steps where the dialog's buttons
    // all close it; `name` is what the errors call the dialog.
    void WithDialogSteps(const std::function<void()>& action, const std::string& name = "dialog",
                         bool pressCloses = true) {
        m_sheet.clear();
        m_sheetNext = 0;
        m_waits = 0;
        // Takes "sheet", "wait" and "screenshot" steps and stops at the first other command, or
        // just after the step that closes the dialog. With "sheet set 5 x", "sheet ok", "wait
        // 100", the first two are taken and the wait stays in the main script.
        while (m_next < m_steps.size() && InSheet(m_steps[m_next])) {
            const ScriptStep& st = m_steps[m_next++];
            m_sheet.push_back(st);
            if (st.words[0] == "sheet" &&
                (st.words[1] == "ok" || st.words[1] == "cancel" || (pressCloses && st.words[1] == "press")))
                break;
        }
        m_inSheet = true;
        m_failed = false;
        // Has to be started before the action, which blocks while a dialog is open; the tick then
        // arrives inside the dialog's own loop. If no dialog opens, the action returns first and
        // Notify restarts the timer for the next ordinary step.
        StartOnce(200);
        action();
        m_inSheet = false;
        // Tested before the count of steps left, so a failed step is reported as a failure and not
        // as a dialog that closed early.
        if (m_failed)
            throw std::runtime_error("the " + name + "'s script failed");
        // Also reached when steps were collected but the action opened no dialog at all, so a
        // script notices a dialog that failed to appear.
        if (m_sheetNext < m_sheet.size())
            throw std::runtime_error("the " + name + " closed before its script had run (" +
                                     std::to_string(m_sheet.size() - m_sheetNext) + " step(s) left)");
    }

    StudioFrame* m_frame;
    std::vector<ScriptStep> m_steps;
    std::function<void(int)> m_done;
    size_t m_next = 0;
    int m_delay = 60;
    bool m_inSheet = false, m_failed = false;
    std::vector<ScriptStep> m_sheet;
    size_t m_sheetNext = 0;
    int m_waits = 0;
    LoopWatch m_watch;
    int m_untilLine = -1; // the "until" step being retried, and when it gives up
    std::chrono::steady_clock::time_point m_untilEnd;
};

// The script's commands: name, the counts of arguments it takes, and its
// handler. A new command is one row here and one handler above.
struct Command {
    const char* name;
    int min, max;
    void (Runner::*run)(const ScriptStep&);
};
const Command kCommands[] = {
    {"insert", 0, 1, &Runner::Insert},
    {"select", 0, 99, &Runner::Select},
    {"click-client", 2, 3, &Runner::ClickClient},
    {"band", 4, 5, &Runner::Band},
    {"drag", 3, 4, &Runner::Drag},
    {"resize", 3, 4, &Runner::Drag},
    {"drop", 2, 99, &Runner::Drop},
    {"properties", 1, 1, &Runner::Properties},
    {"sheet", 1, 99, &Runner::Sheet},
    {"page", 1, 1, &Runner::Page},
    {"page-add", 1, 99, &Runner::PageAdd},
    {"page-rename", 1, 99, &Runner::PageRename},
    {"page-remove", 0, 0, &Runner::PageRemove},
    {"expect-page", 1, 1, &Runner::ExpectPage},
    {"breakpoint", 1, 1, &Runner::Breakpoint},
    {"save", 1, 1, &Runner::Save},
    {"save-as", 1, 1, &Runner::SaveAs},
    {"open", 1, 1, &Runner::Open},
    {"publish", 1, 2, &Runner::Publish},
    {"screenshot", 1, 1, &Runner::TakeScreenshot},
    {"wait", 1, 1, &Runner::Wait},
    {"menu", 1, 99, &Runner::Menu},
    {"nudge", 3, 3, &Runner::Nudge},
    {"close", 0, 0, &Runner::Close},
    {"expect-players", 1, 1, &Runner::ExpectPlayers},
    {"expect-bounds", 5, 5, &Runner::ExpectBounds},
    {"expect-status", 2, 99, &Runner::ExpectStatus},
    {"expect-dirty", 1, 1, &Runner::ExpectDirty},
    {"expect-selection", 0, 99, &Runner::ExpectSelection},
    {"expect-zoom", 1, 1, &Runner::ExpectZoom},
    {"clipboard", 1, 99, &Runner::Clipboard},
    {"wait-for-file", 1, 1, &Runner::WaitForFile},
    {"expect-guides", 3, 99, &Runner::ExpectGuides},
    {"expect-tracks", 2, 2, &Runner::ExpectTracks},
    {"until", 2, 99, &Runner::Until},
    {"quit", 0, 0, &Runner::Quit},
    {"watch-loop", 0, 0, &Runner::WatchLoop},
    {"expect-loop", 2, 3, &Runner::ExpectLoop},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& k : kCommands)
        if (name == k.name)
            return &k;
    return nullptr;
}

void Runner::Until(const ScriptStep& s) {
    const int ms = ToInt(s.words[1], s.line);
    ScriptStep check{s.line, std::vector<std::string>(s.words.begin() + 2, s.words.end())};
    const Command* c = FindCommand(check.words[0]);
    if (check.words[0].rfind("expect-", 0) != 0 || !c)
        throw std::runtime_error("until takes an expect- check, not " + check.words[0]);
    const int args = int(check.words.size()) - 1;
    if (args < c->min || args > c->max)
        throw std::runtime_error(check.words[0] + " takes " + std::to_string(c->min) + " to " +
                                 std::to_string(c->max) + " arguments");
    const auto now = std::chrono::steady_clock::now();
    if (m_untilLine != s.line) {
        m_untilLine = s.line;
        m_untilEnd = now + std::chrono::milliseconds(ms);
    }
    try {
        (this->*c->run)(check);
    } catch (const std::runtime_error&) {
        if (now >= m_untilEnd) {
            m_untilLine = -1;
            throw;
        }
        --m_next; // the same step on the next tick
        m_delay = 50;
        return;
    }
    m_untilLine = -1;
}

bool Runner::Run(const ScriptStep& s) {
    m_delay = 60;
    // Parsing has checked the name and the arguments' count.
    (this->*FindCommand(s.words[0])->run)(s);
    return true;
}

} // namespace

std::vector<ScriptStep> ParseStudioScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        ScriptStep s{n, {}};
        for (std::string w; words >> w;)
            s.words.push_back(w);
        if (s.words.empty())
            continue;
        const Command* a = FindCommand(s.words[0]);
        if (!a)
            throw std::runtime_error("line " + std::to_string(n) + ": unknown command " + s.words[0]);
        const int args = int(s.words.size()) - 1;
        if (args < a->min || args > a->max)
            throw std::runtime_error(
                "line " + std::to_string(n) + ": " + s.words[0] + " takes " + std::to_string(a->min) +
                (a->max != a->min ? " to " + std::to_string(a->max) : "") + " arguments");
        steps.push_back(std::move(s));
    }
    return steps;
}

// Returns at once, before any step has run; the result arrives later through done. The frame has
// to be kept alive by its own event loop until then.
void RunStudioScript(StudioFrame* frame, std::vector<ScriptStep> steps, std::function<void(int)> done) {
    auto* r = new Runner(frame, std::move(steps), std::move(done));
    // Destroy events of child windows travel up to the frame too. Without the comparison, the
    // first control to be destroyed would delete the runner in the middle of the script.
    frame->Bind(wxEVT_DESTROY, [r, frame](wxWindowDestroyEvent& e) {
        if (e.GetWindow() == frame)
            delete r;
        // Leaves the event to the frame's other handlers.
        e.Skip();
    });
    r->Start();
}
