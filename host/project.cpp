#include "host/project.h"
#include "host/page.h"
#include <set>

ProjectPlayer* Project::Find(const std::string& id) {
    for (ProjectPlayer& p : players)
        if (p.id == id)
            return &p;
    return nullptr;
}

std::string Project::NextId() const {
    std::set<std::string> used;
    for (const ProjectPlayer& p : players)
        used.insert(p.id);
    for (int n = 1;; ++n) {
        std::string id = "lumivox" + std::to_string(n);
        if (!used.count(id))
            return id;
    }
}

std::vector<BYTE> EncodeProject(const Project& p) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    ar << BYTE('L') << BYTE('V') << BYTE('X') << BYTE('P');
    bool settings = false;
    for (const ProjectPlayer& pl : p.players)
        settings = settings || !pl.evenLoudness;
    ar << (settings ? kProjectFormatVersion : 1) << p.breakpoint;
    ar.WriteCount(p.players.size());
    for (const ProjectPlayer& pl : p.players) {
        ar << Wide(pl.id) << int(pl.bounds.left) << int(pl.bounds.top) << int(pl.bounds.right)
           << int(pl.bounds.bottom);
        ar << DWORD(pl.record.size());
        if (!pl.record.empty())
            f.Write(pl.record.data(), UINT(pl.record.size()));
        if (settings)
            ar << int(pl.evenLoudness ? 0 : 1);
    }
    return f.Data();
}

Project DecodeProject(const std::vector<BYTE>& bytes, const std::string& what) {
    if (bytes.size() < 4 || bytes[0] != 'L' || bytes[1] != 'V' || bytes[2] != 'X' || bytes[3] != 'P')
        throw HostError(what + " is not a Lumivox project file");
    CMemFile f(bytes);
    f.Seek(4, CFile::begin);
    CArchive ar(&f, CArchive::load);
    Project p;
    try {
        int version = 0;
        ar >> version;
        if (version < 1 || version > kProjectFormatVersion)
            throw HostError(what + " has project format " + std::to_string(version) +
                            "; this host reads format " + std::to_string(kProjectFormatVersion));
        ar >> p.breakpoint;
        unsigned long long n = ar.ReadCount();
        if (n > ar.BytesRemaining())
            throw HostError(what + " is damaged: it claims " + std::to_string(n) + " players");
        std::set<std::string> ids;
        for (unsigned long long i = 0; i < n; ++i) {
            ProjectPlayer pl;
            CString id;
            int l, t, r, b;
            DWORD len;
            ar >> id >> l >> t >> r >> b >> len;
            pl.id = Narrow(id);
            // The identifier goes into the page as code; a project is refused whole before any use.
            CheckElementId(pl.id, what);
            pl.bounds = RECT{l, t, r, b};
            if (len > ar.BytesRemaining())
                throw HostError(what + " is truncated inside the record of player " + pl.id);
            pl.record.resize(len);
            if (len && f.Read(pl.record.data(), len) != len)
                throw HostError(what + " is truncated inside the record of player " + pl.id);
            if (version >= 2) {
                int settings = 0;
                ar >> settings;
                pl.evenLoudness = !(settings & 1);
            }
            if (!ids.insert(pl.id).second)
                throw HostError(what + " is damaged: player " + pl.id + " appears twice");
            p.players.push_back(std::move(pl));
        }
        if (ar.BytesRemaining() != 0)
            throw HostError(what + " is damaged: " + std::to_string(ar.BytesRemaining()) +
                            " bytes after the last player");
    } catch (const CArchiveException& e) {
        throw HostError(what + " is truncated or damaged at byte " + std::to_string(e.m_offset + 4));
    }
    return p;
}

Project LoadProject(const std::string& path, const ElementModule* verifyWith) {
    Project p = DecodeProject(ReadWholeFile(path, "LVXP", " is not a Lumivox project file"), path);
    // Every record must load before the project counts as opened.
    if (verifyWith)
        for (const ProjectPlayer& pl : p.players) {
            auto e = verifyWith->Create();
            LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
        }
    return p;
}

void SaveProject(const std::string& path, const Project& p) {
    WriteFileAtomically(path, EncodeProject(p));
}
