/*
 * Shows the erase notice modally and keeps its answer in ShowErasedMessage, which OnEraseTimer
 * checks before showing it again.
 */
#include "Clavorium.h"

#include "ClipboardErased.h"

void Clavorium::ShowErasedNotice()
{
    ClipboardErasedDTX dtx;
    dtx.DoNotShowAgain = false;
    dtx.Font = GetFont();
    dtx.Database = &WorkingDb;
    dtx.OwnerLeft = GetPosition().x;
    ClipboardErased notice(this);
    notice.SetDTX(dtx);
    notice.ShowModal();
    ShowErasedMessage = !notice.GetDTX().DoNotShowAgain;
}
