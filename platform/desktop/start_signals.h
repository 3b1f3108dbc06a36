// Close requests by signal (SIGTERM, SIGINT) during start-up.
#pragma once

// First thing in start-up: SIGTERM and SIGINT, where nobody chose to
// ignore them, end the game at once with 0 and nothing printed, as a close
// request in play does; start-up has nothing to save or say.
void EndOnCloseSignals();
// Before SDL_Init (and any thread start-up makes), and after it: SDL puts
// its own handlers (a close request for the loop) in place only where it
// finds the default, so the signals wait meanwhile, held back in every
// thread made in between, and SDL's handlers are put aside until start-up
// is over.
void HandCloseSignalsToSdl();
void CloseSignalsHandedOver();
// Once start-up is over: SDL's handlers, for the loop to hear.
void CloseSignalsToSdl();
