// Keeps Mesa's software driver mapped until the process ends. The GL library
// unloads it at exit, before the leak checker looks: blocks the driver keeps
// for good (the window copies allocate some) then show with no module to
// name, and the suppression of the driver's own leaks cannot match them.
#pragma once

// Marks every loaded DRI driver as never to be unloaded. Call it after the
// window has opened; calling it again does no harm.
void gl_driver_pin();
