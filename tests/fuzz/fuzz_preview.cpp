// libFuzzer target for the design-time preview: settings loaded from any
// project record (also a record that failed part-way, as a host keeps it)
// are drawn into a rectangle of any modest size and place, on a recording
// surface and on a small image, without overflow or out-of-bounds access.
#include "extension/BrixelExtension.h"
#include "platform/gdi/surfaces.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    // Bounds as a host may give them: anywhere on a large page, up to 4095
    // pixels wide and high, empty or inverted ones included.
    const int left = int(int16_t(data[0] | data[1] << 8)), top = int(int16_t(data[2] | data[3] << 8));
    const int width = int(data[4] | (data[5] & 0x0F) << 8) - 64, height = int(data[5] >> 4) * 96 - 32;
    const RECT r{left, top, left + width, top + height};

    CBrixelExtension o;
    CMemFile f(data + 6, size - 6);
    CArchive ar(&f, CArchive::load);
    try {
        o.Serialize(ar);
    } catch (const CArchiveException&) {
        // The fields read before the damage keep their values; draw those.
    }
    HDC rec = LvxCreateRecordingDC();
    o.Draw(rec, &r);
    LvxDeleteDC(rec);
    if (data[0] & 1) {
        HDC image = LvxCreateImageDC(160, 90);
        o.Draw(image, &r);
        LvxDeleteDC(image);
    }
    return 0;
}
