# Reads a Wayland client's protocol log (WAYLAND_DEBUG=1) and prints the
# client's windows as the compositor last had them: "focus TITLE" for the
# one with the keyboard (an empty title for none), and "open TITLE<tab>OWNER"
# for each window not yet destroyed, OWNER the title of its parent window,
# and "size TITLE<tab>WxH" for the size each window last gave itself, its own
# title bar included where it draws one.

# num(LINE, NAME): the number of the first object NAME@number in LINE.
function num(line, name,   s) {
  if (!match(line, name "@[0-9]+"))
    return ""
  s = substr(line, RSTART, RLENGTH)
  sub(/.*@/, "", s)
  return s
}

/ -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ { surface_of_xdg[num($0, "xdg_surface")] = num($0, "wl_surface") }
/ -> xdg_surface@[0-9]+\.get_toplevel\(/ {
  s = surface_of_xdg[num($0, "xdg_surface")]
  t = num($0, "xdg_toplevel")
  surface[t] = s
  open[s] = 1
  owner[s] = ""
}
/ -> xdg_toplevel@[0-9]+\.set_parent\(/ { owner[surface[num($0, "xdg_toplevel")]] = surface[num(substr($0, index($0, "(")), "xdg_toplevel")] }
/ -> xdg_toplevel@[0-9]+\.set_title\(/ {
  t = $0
  sub(/^[^"]*"/, "", t)
  sub(/"\)$/, "", t)
  title[surface[num($0, "xdg_toplevel")]] = t
}
/ -> xdg_surface@[0-9]+\.set_window_geometry\(/ {
  g = $0
  sub(/^[^(]*\([^,]*, [^,]*, /, "", g)
  sub(/\)$/, "", g)
  sub(/, /, "x", g)
  size[surface_of_xdg[num($0, "xdg_surface")]] = g
}
/ -> xdg_toplevel@[0-9]+\.destroy\(\)/ { delete open[surface[num($0, "xdg_toplevel")]] }
/^\[ *[0-9.]+\] wl_keyboard@[0-9]+\.enter\(/ { focus = num($0, "wl_surface") }
/^\[ *[0-9.]+\] wl_keyboard@[0-9]+\.leave\(/ { focus = "" }

END {
  print "focus " (focus != "" ? title[focus] : "")
  for (s in open) {
    print "open " title[s] "\t" (owner[s] != "" ? title[owner[s]] : "")
    print "size " title[s] "\t" size[s]
  }
}
