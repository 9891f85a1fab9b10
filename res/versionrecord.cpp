// The executable's version record, kept in a section of its own so that
// `readelf -p .melodrop.version MelodropPC` shows it.
#include "version.h"

[[gnu::used, gnu::section(".melodrop.version")]] const char melodropVersionRecord[] =
    "FileVersion=" MELODROP_FILE_VERSION "\n"
    "ProductVersion=" MELODROP_PRODUCT_VERSION "\n"
    "InternalName=" MELODROP_INTERNAL_NAME "\n"
    "Language=" MELODROP_LANGUAGE "\n";
