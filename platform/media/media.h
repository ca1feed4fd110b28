// What a track can learn from its own files: the tags, length and embedded
// cover of an audio file (TagLib), and the dominant colours of a cover image.
// The track editor and the hosts fill track fields from these; nothing here
// knows the track record, only the field texts it is made of.
#pragma once
#include "platform/core/string.h"
#include <vector>

struct LvxTrackFile {
    // Field texts, ready to be stored: trimmed, control characters made
    // spaces and "|" (the record's field separator) made "/". Title falls back
    // to the file name without its extension; the others stay empty when the
    // file has no such tag.
    CString title, artist, genre, bpm;
    CString duration;        // "m:ss", minutes not wrapped into hours
    std::vector<BYTE> cover; // the embedded front cover (else the first picture); empty when none
    CString coverExtension;  // ".jpg", ".png", ".gif" or ".webp" from the picture's own bytes
    // Why an embedded cover was left out (it would cost more to decode than a
    // cover may), for the user; empty when nothing was left out.
    CString coverWarning;
};

// Reads path as MP3, M4A/AAC, Ogg Vorbis/Opus, FLAC or WAV (any file type
// TagLib knows by its extension). False, with a message for the user in
// error, when the file cannot be opened, is no audio TagLib reads, is
// damaged, or holds no audio; info is then left as it was.
bool LvxReadTrackFile(const CString& path, LvxTrackFile& info, CString& error);

// Writes a cover beside the audio file (into folder instead when it is not
// empty) as the audio's name with the cover's extension. A different file of
// that name is never replaced: a file with the same bytes is reused, else
// "name-2", "name-3", ... is taken. True with the path in written.
bool LvxWriteCover(const CString& audioPath, const CString& folder, const LvxTrackFile& info,
                   CString& written, CString& error);

// Where covers taken from tags are kept when nothing names a project's own
// folder for them: the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share) under lumivox/covers, made when missing. Never the folder
// the music came from, which belongs to the user and may be shared or read-only.
// Empty, with the reason in error, when there is no such folder.
CString LvxUserCoversFolder(CString& error);

// The two colours that cover most of an image (JPEG or PNG); the second
// is the most common one unlike the first, or the first again in a one-colour
// image. False when the bytes are no image that can be decoded.
bool LvxDominantColors(const std::vector<BYTE>& image, COLORREF& first, COLORREF& second);

// Why decoding the image (JPEG or PNG) would cost more than a cover may:
// more pixels than a cover has, or a progressive JPEG of more scans than
// its size allows. Empty when it may be decoded, or is of another kind.
CString LvxCoverDecodeRefusal(const std::vector<BYTE>& image);

// A track's glow from its cover: "rgba(r,g,b,.42), rgba(r,g,b,.18)" from the
// first and second dominant colours; empty when the image cannot be decoded.
CString LvxGlowFromImage(const std::vector<BYTE>& image);
// The same for an image file; empty when it cannot be read.
CString LvxGlowFromImageFile(const CString& path);

// The field text of a tag or a file name, as LvxTrackFile describes it.
CString LvxTrackFieldText(const CString& text);
