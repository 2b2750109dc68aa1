#include "ModalWindows.h"

#include <wx/modalhook.h>

namespace {

// The toolkit's message boxes are not wxDialogs with a modal flag of their
// own, so only the hook every modal window passes through sees them all.
class ModalWindowCounter : public wxModalDialogHook {
public:
    ModalWindowCounter() { Register(); }
    ~ModalWindowCounter() override { Unregister(); }

    int Open() const { return Count; }

protected:
    int Enter(wxDialog*) override
    {
        ++Count;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --Count; }

private:
    int Count = 0;
};

// Registered before anything else: a hook registered later is asked first, and
// when it answers a window itself, this one must not see that window enter
// without ever seeing it leave.
ModalWindowCounter Counter;

}  // namespace

bool ModalWindowOpen()
{
    return Counter.Open() > 0;
}
