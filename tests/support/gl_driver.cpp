/*
 * Walks every loaded module and reopens each one whose path contains "_dri.so" with RTLD_NOLOAD
 * and RTLD_NODELETE, so the loader never unmaps it.
 */
#include "support/gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

static int pin_module(struct dl_phdr_info *info, size_t, void *)
{
    if (info->dlpi_name && strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void gl_driver_pin() { dl_iterate_phdr(pin_module, nullptr); }
