# Shared by the maintainer scripts (the build copies it into each).
units="@VORLIX_SYSTEMD_UNITS@"

# udevd answers on its control socket. A chroot may see the host's /run and must not
# reload or trigger the host's devices; nor must an install into another root.
udev_running() {
  [ -z "${DPKG_ROOT:-}" ] && [ -S /run/udev/control ] && ! ischroot && command -v udevadm >/dev/null
}

systemd_running() {
  [ -n "$units" ] && [ -z "${DPKG_ROOT:-}" ] && [ -d /run/systemd/system ]
}

# Has udev read the rules again and apply them to the hidraw devices already there, so
# that access to a plugged-in module comes or goes at once.
apply_udev_rules() {
  if udev_running; then
    udevadm control --reload-rules || true
    udevadm trigger --subsystem-match=hidraw --action=change || true
  fi
}
