#pragma once

// True while any modal window runs its loop: the program's own dialogs and
// the toolkit's message boxes, file and folder choosers alike. Code that
// would destroy a window must wait until this is false.
bool ModalWindowOpen();
