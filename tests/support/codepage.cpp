// Apart from the other support files: <windows.h> names what the layer's
// headers name too.
#include "codepage.h"

#ifdef _WIN32
#include <windows.h>
#endif

unsigned systemCodePage()
{
#ifdef _WIN32
    return GetACP();
#else
    return 1252; // the layer's own spelling; Linux has no ANSI code page
#endif
}
