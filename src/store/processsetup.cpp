#include "processsetup.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void prepareProcess()
{
#if defined(__GLIBC__)
    // Every repaint of a window holding a web view copies its frame (several
    // MB) on the way to the screen. Handing such blocks back to the system
    // and taking fresh ones means faulting in new pages each time, which
    // stalls the interface thread for milliseconds; kept, they are reused.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
#if defined(Q_OS_LINUX)
    // Each window holds a web view, so X11 gets its frames through OpenGL; a
    // shared-memory segment per window only adds fresh pages to fault in
    // whenever a window opens. A user's own setting stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
#endif
}
