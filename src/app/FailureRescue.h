#pragma once

// After an exception no handler caught: saves what every main window holds
// (atomically, through the save worker), tells the user, and closes the
// windows so the program ends.
void RescueAfterFailure();
