// Fuzz target: a damaged device description must never crash the loading
// of PDUIPROC's tables, nor leave a table or list without its closing row.
#include "pdbase.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "model/uitexts.h"
#include "feature/feature.h"
#include "cipher/uicipher.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PDMODEL model;
    InitModel(&model, TRUE);
    PDUIMODEL *ui = CreateUiModel();
    if (!ui)
        abort();
    AllocMessageTables(ui);
    LoadDeviceZpdFile(&f, &model, ui);
    // Every list keeps its closing row; every table ends.
    for (int l = 0; l < OPTLIST_COUNT; l++)
        if (CountListRows(ui->OptList[l].pRows, ui->OptList[l].cbRow) >= (int)ui->OptList[l].nCapacity)
            abort();
    for (int k = 0; k < 3; k++)
        if (ui->DestList[k][DESTLIST_ROWS - 1].szKeyword[0])
            abort();
    FreeDeviceZpdData(&model, ui);
    FreeMessageTables(ui);
    FreeUiModel(ui);
    FreeModel(&model);
    SetUIEncryptionSettings(nullptr);
    return 0;
}
