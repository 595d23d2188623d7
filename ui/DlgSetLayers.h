// CDlgSetLayers: the modal "Setting Layers" dialog; lists the drawing's layers with their on/off
// state and colour index, and on OK writes the states the user chose into the layer table.
#pragma once

#include "framework/Framework.h"
#include "kit/db/DbDatabase.h"
#include "layers.h"
#include "ui/SortListCtrl.h"

class CDlgSetLayers : public CDialog {
public:
    enum { IDD = IDD_SET_LAYERS };

    explicit CDlgSetLayers(CWnd* pParent = nullptr);

    // One row per layer: name, "ON" or "OFF", colour index.
    CSortListCtrl m_list;
    // Filled on OK: the names of the rows that are "ON".
    CStringArray m_arrOnLayers;
    // The drawing whose layers are shown; set before the dialog runs. Null: an empty list.
    OdDbDatabasePtr m_pDb;
    // The two state images: 0 on, 1 off.
    CImageList m_images;

    // A kit name in the ANSI code page.
    static CString ToAnsi(const OdString& name);

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Switches every layer of the drawing off unless its name is among the rows that are "ON".
    void OnOK() override;
    // A click toggles the first selected row between "ON" and "OFF".
    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);

private:
    void FillList();
};
