// Note ages shared by the piano and the drum kit.
//
// Owns: nothing.
// Depends on: the note_event record.
// Threads: any.
#include "scene/note_ages.h"

void note_ages_fill(const note_event *table, float now, float initial, float *ages)
{
    for (int i = 0; i < NOTE_AGE_COUNT; i++)
        ages[i] = initial;
    for (const note_event *e = table; e->channel >= 0; e++) {
        if (e->note < 0 || e->note >= NOTE_AGE_COUNT)
            continue;
        if (e->time < now)
            ages[e->note] = now - e->time;
    }
}
