// Puts the sound module back into its state at program start, for tests that
// run several loads or mixes in one process. Does not release sample blocks.
#pragma once

void snd_reset_state();
