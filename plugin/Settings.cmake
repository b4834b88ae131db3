# The plug-in's identity, in one place. Every format is built with these values.
set(TESSOCK_PRODUCT_NAME   "Tessock")
set(TESSOCK_DESCRIPTION    "A cheap drum-bus squeeze that pumps, and hisses in the gaps.")
set(TESSOCK_MAKER          "Wendlecraft")
set(TESSOCK_MAKER_DOMAIN   "wendlecraft.com")
set(TESSOCK_MAKER_CODE     "Wndl")
set(TESSOCK_PRODUCT_CODE   "Tsck")
set(TESSOCK_VERSION        "${PROJECT_VERSION}")   # 0.1.2, version code 0x000102
set(TESSOCK_AAX_IDENTIFIER "com.wendlecraft.tessock")
set(TESSOCK_BUNDLE_ID      "com.wendlecraft.tessock")
set(TESSOCK_LV2_URI        "https://${TESSOCK_MAKER_DOMAIN}/plugins/tessock")
