/*
 * Shows the notice modally, then keeps the opposite of its do-not-show-again choice in the
 * settings, however it was closed.
 */
#include "Clavorium.h"

#include "ClipboardErased.h"

void Clavorium::ShowErasedNotice()
{
    ClipboardErasedDTX dtx;
    dtx.DoNotShowAgain = false;
    dtx.Font = GetFont();
    dtx.Database = &Run.Database();
    dtx.OwnerLeft = GetPosition().x;
    ClipboardErased notice(this);
    notice.SetDTX(dtx);
    notice.ShowModal();
    Run.Settings().ShowErasedMessage = !notice.GetDTX().DoNotShowAgain;
}
