// The studio's own small dialogs. They are toolkit dialogs with real buttons
// (not the desktop's native message boxes), so that scripts and keyboard
// users answer them the same way.
#pragma once
#include <string>

class ElementModule;
class wxWindow;

// A message for the person at the studio: a message box owned by parent,
// with the heading (what happened, in a few words) above the message (why,
// and what to do next) when one is given.
// In a scripted session nobody is there to answer one, so the message goes to
// standard error instead ("heading: message") and the run ends with a
// non-zero exit.
enum class MessageKind { Error, Warning };
void TellUser(wxWindow* parent, const std::string& message, MessageKind kind = MessageKind::Error,
              const std::string& heading = "");
void SetScriptedSession(bool scripted);
bool IsScriptedSession();
// How many messages a scripted session has written so far.
int ScriptedMessagesTold();

enum class SaveAnswer { Save, DontSave, Cancel };
// "Save the changes to NAME before DOING?" with Save, Don't Save and Cancel.
SaveAnswer AskSaveChanges(wxWindow* parent, const std::string& name, const std::string& doing);
// Asks before replacing a file that the file dialog did not name itself.
bool AskReplace(wxWindow* parent, const std::string& path);
// Asks before publishing over an index.html that Lumivox did not publish.
bool AskReplacePage(wxWindow* parent, const std::string& page);
// File > Publish: the folder to publish into, whether the page brings its
// own fonts instead of asking a web-font service for them, and the site's
// choices of the publish command's --no-page-swap and --no-resume. False on
// Cancel.
struct PublishChoice {
    std::string folder;
    bool localFonts = false;
    bool pageSwap = true; // the music keeps playing from page to page
    bool resume = true;   // a visitor who comes back finds the player where they left
};
bool AskPublish(wxWindow* parent, PublishChoice& choice);
// The Publish dialog's controls, which scripts reach by number ("sheet check 7102 0").
enum PublishDialogControl {
    kPublishFolderId = 7100,
    kPublishLocalFontsId = 7101,
    kPublishPageSwapId = 7102,
    kPublishResumeId = 7103
};
// Help > About: the studio's version and what the module says about itself.
void ShowAbout(wxWindow* parent, const ElementModule& module);
