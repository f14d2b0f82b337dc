// The usage text as it must reach standard output, byte for byte.
#pragma once

const char usage_bytes[] =
    "-w X          screen width\n"
    "-h X          screen height\n"
    "-fsaa X       fsaa quality\n"
    "-win          windowed mode\n"
    "-avsync       do avsync mode\n"
    "-setavsync X  set avsync delay\n"
    "-v            vsync\n";
