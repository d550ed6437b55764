/*
 * Wires the program's objects; declaration order initialises state, then window, then speech, then
 * program, so each reference passed in already exists.
 */
#include "app/ProgramGraph.h"

ProgramGraph::ProgramGraph(const ProgramSurroundings& surroundings)
    : window(state, surroundings.dialogs, surroundings.browser, surroundings.clipboard, surroundings.hosts.makerSite),
      speech(state.speech, window, surroundings.wavPlayer, surroundings.media, surroundings.dialogs,
             surroundings.speechOptions),
      program(state, window, speech, surroundings.dialogs, surroundings.paths, surroundings.hosts)
{
}
