# Shared by the scripts in this folder; sourcing it moves to the project's root.

set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

cache=${XDG_CACHE_HOME:-$HOME/.cache}/tolvane

say() {
    printf '==> %s\n' "$*" >&2
}

fail() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# Prints the packages of the named groups of packages.txt.
packages_of() {
    local line wanted=false
    while read -r line; do
        case $line in
        '' | '#'*) ;;
        '['*']') [[ " $* " == *" ${line:1:-1} "* ]] && wanted=true || wanted=false ;;
        *) if $wanted; then echo "$line"; fi ;;
        esac
    done <scripts/packages.txt
}

is_installed() {
    [[ $(dpkg-query --show --showformat='${db:Status-Status}\n' "$1" 2>/dev/null) == installed* ]]
}

# Prints those of the packages that are not installed, and that apt knows if they are marked as not in every release.
missing_of() {
    local package
    for package in "$@"; do
        is_installed "${package%\?}" && continue
        if [[ $package != *\? || -n $(apt-cache madison "${package%\?}" 2>/dev/null) ]]; then
            echo "${package%\?}"
        fi
    done
}

# Installs what is missing of the named groups. With nothing missing, the network is not touched.
install_packages() {
    local packages missing as_root=()
    mapfile -t packages < <(packages_of "$@")
    if ! command -v apt-get >/dev/null; then
        say "There is no apt here. Going on; you need your distribution's equivalents of: ${packages[*]}"
        return
    fi
    mapfile -t missing < <(missing_of "${packages[@]}")
    ((${#missing[@]} > 0)) || return 0

    if ((EUID != 0)); then
        command -v sudo >/dev/null ||
            fail "sudo is missing. As root, run: apt-get update && apt-get install ${missing[*]}"
        as_root=(sudo)
    fi
    say "Updating the package lists${as_root:+ through sudo}"
    "${as_root[@]}" apt-get update -qq || say "Some package lists could not be updated; trying with those at hand"
    mapfile -t missing < <(missing_of "${packages[@]}")
    say "Installing${as_root:+ through sudo}: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
}

has_checksum() {
    [[ -f $1 && $(sha256sum <"$1") == "$2 "* ]]
}

# npm_pack PACKAGE@VERSION FILE: saves the package's archive, without running anything in it.
npm_pack() {
    local archive
    archive=$(cd "$(dirname "$2")" && npm pack --ignore-scripts --loglevel=error "$1") &&
        mv "$(dirname "$2")/$archive" "$2"
}

# fetch FILE SHA256 SOURCE...: unless FILE is right already, tries each function SOURCE, which is given a path to
# write to, until one delivers the right bytes.
fetch() {
    local file=$1 checksum=$2 source work
    has_checksum "$file" "$checksum" && return
    say "Fetching $file"
    mkdir -p "$(dirname "$file")"
    work=$(mktemp -d "$file.XXXXXX")
    for source in "${@:3}"; do
        if "$source" "$work/file" && has_checksum "$work/file" "$checksum"; then
            mv "$work/file" "$file"
            break
        fi
    done
    rm -r "$work"
    has_checksum "$file" "$checksum" || fail "Could not fetch $file with the SHA-256 $checksum"
}

# build PRESET [-DOPTION=VALUE...]
build() {
    scripts/fetch-model
    say "Building ($1)"
    cmake --preset "$@" --log-level=WARNING >/dev/null
    cmake --build --preset "$1"
}
