// COlePropertyPage: a property page (IPropertyPage2) on a child dialog template, whose
// controls are linked to the properties of the objects by DDP_ functions.
//
// A derived page: DECLARE_DYNCREATE and DECLARE_OLECREATE_EX; constructor
// COlePropertyPage(IDD, IDS_CAPTION); DoDataExchange calls, per control,
// DDP_Text(pDX, IDC, m_member, "Prop") then DDX_Text(pDX, IDC, m_member), and at the end
// DDP_PostProcessing(pDX).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <vector>

#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/OleFactory.h"
#include "framework/String.h"

class COlePropertyPage : public CDialog, public COleComObject, public IPropertyPage2 {
    DECLARE_DYNAMIC(COlePropertyPage)
public:
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    // The page's changes differ from the objects' values (the frame's Apply button).
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bDirty; }
    // The objects' dispatch interfaces (no references added).
    IDispatch* const* GetObjectArray(ULONG* pnObjects) const;

    // A property of the first object as text; FALSE when it cannot be read.
    BOOL GetPropertyText(LPCTSTR pszPropName, CString& strValue) const;
    // Sets a property of every object; FALSE when any of them refused.
    BOOL SetPropertyText(LPCTSTR pszPropName, const CString& strValue);

    // Called by the DDP_ functions.
    void OnDdpText(CDataExchange* pDX, int nIDC, CString& member, LPCTSTR pszPropName);
    void OnDdpPostProcessing(CDataExchange* pDX);

    // The objects changed (SetObjects).
    virtual void OnObjectsChanged();

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    IUnknown* GetControllingUnknown() override;
    // IPropertyPage
    STDMETHODIMP SetPageSite(IPropertyPageSite* pPageSite) override;
    STDMETHODIMP Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* pPageInfo) override;
    STDMETHODIMP SetObjects(ULONG cObjects, IUnknown** ppUnk) override;
    STDMETHODIMP Show(UINT nCmdShow) override;
    STDMETHODIMP Move(LPCRECT pRect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR pszHelpDir) override;
    STDMETHODIMP TranslateAccelerator(MSG* pMsg) override;
    // IPropertyPage2
    STDMETHODIMP EditProperty(DISPID dispID) override;

protected:
    // Pages built on an in-memory template instead of the resource idDlg.
    void SetDialogTemplate(LPCDLGTEMPLATE pTemplate)
    {
        m_lpszTemplateName = nullptr;
        m_lpDialogTemplate = pTemplate;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    UINT m_idDlg;
    UINT m_idCaption;

private:
    struct DdpLink {
        int nIDC;
        CString strPropName;
        CString strLoaded;     // the value the page showed
        CString* pMember;      // set while saving
    };
    DdpLink* FindLink(int nIDC, LPCTSTR pszPropName);
    void ReleaseObjects();

    LONG m_cRef = 0;
    IPropertyPageSite* m_pPageSite = nullptr;
    std::vector<IDispatch*> m_objects;
    std::vector<DdpLink> m_links;
    BOOL m_bDirty = FALSE;
    BOOL m_bSettingData = FALSE;   // loading the controls: their notifications change nothing
};

// Links edit box nIDC with the objects' text property pszPropName: loading reads the
// property into member (DDX_Text then fills the box); saving writes member to the property
// in DDP_PostProcessing when it differs from what was loaded.
void DDP_Text(CDataExchange* pDX, int nIDC, CString& member, LPCTSTR pszPropName);
void DDP_PostProcessing(CDataExchange* pDX);
