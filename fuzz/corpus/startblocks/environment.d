FCITX_ADDON_DIRS="/home/ana/.local/share/zemto-tolvane/fcitx5:/usr/lib/x86_64-linux-gnu/fcitx5"
