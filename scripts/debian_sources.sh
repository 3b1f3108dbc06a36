# shellcheck shell=bash
# Debian's own source packages, fetched through apt of a script's own, for
# the scripts that cross-build libraries (libs/sdl12web/build_deps.sh,
# libs/windows/build_deps.sh). The machine's apt configuration is never
# changed: apt is pointed at a sources list, lists and caches under
# $aptdir, a folder of the caller's cache.
#
#   sources_setup DIR NAME...  apt of our own in DIR for these source
#                              packages; sets aptdir, and candidates to
#                              every "NAME=VERSION" the archive lists,
#                              newest first (the lists are fetched when
#                              missing or when the archive changed)
#   sources_fetch WORK         into WORK, the newest listed version of
#                              each source whose files the archive serves,
#                              unpacked; sets versions to those fetched
#
# Only the release's own suite: a security or updates archive may list a
# version whose files its mirror does not keep, and apt would take the
# version from there. A mirror can also lag behind its own index, so each
# package falls back to the next version the index lists.

apt_own=()
own_apt() {
    apt-get "${apt_own[@]}" "$@"
}

sources_write_list() {
    mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg option=""
    [ -e "$keyring" ] && option="[signed-by=$keyring] "
    local release
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    # shellcheck disable=SC2016 # apt's own format, not the shell's
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(TARGET_OF)' |
        awk -v opt="$option" -v rel="$release" '$4 == "deb" && $2 == rel { print "deb-src " opt $1 " " $2 " " $3 }' |
        sort -u >"$aptdir/sources.list.new"
    if [ ! -s "$aptdir/sources.list.new" ]; then
        echo "build_deps: apt knows no Debian archive to take the sources from" >&2
        return 1
    fi
    mv "$aptdir/sources.list.new" "$aptdir/sources.list"
}

source_names=()
candidates=()
sources_list_candidates() {
    candidates=()
    local name version found
    for name in "${source_names[@]}"; do
        found=0
        while read -r version; do
            [ -n "$version" ] || continue
            candidates+=("$name=$version")
            found=1
        done < <(apt-cache "${apt_own[@]}" showsrc --only-source "$name" 2>/dev/null |
            sed -n 's/^Version: //p' | sort -urV)
        [ "$found" = 1 ] || return 1
    done
}

sources_setup() {
    aptdir=$1/apt
    shift
    source_names=("$@")
    apt_own=(-o Dir::Etc::SourceList="$aptdir/sources.list" -o Dir::Etc::SourceParts="$aptdir/sources.list.d"
             -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache"
             -o APT::Sandbox::User=root -o Acquire::Retries=3 -q)
    sources_write_list || return 1
    if ! cmp -s "$aptdir/sources.list" "$aptdir/lists/sources.list" || ! sources_list_candidates; then
        own_apt update >"$aptdir/update.log" 2>&1 || { tail -n 20 "$aptdir/update.log" >&2; return 1; }
        cp "$aptdir/sources.list" "$aptdir/lists/sources.list"
        sources_list_candidates ||
            { echo "build_deps: no source of ${source_names[*]} in the archive" >&2; return 1; }
    fi
}

versions=()
sources_fetch() {
    local work=$1 name candidate got dsc
    versions=()
    for name in "${source_names[@]}"; do
        got=""
        for candidate in "${candidates[@]}"; do
            [ "${candidate%%=*}" = "$name" ] || continue
            mkdir -p "$work/fetch"
            if (cd "$work/fetch" && own_apt source --download-only "$candidate") >>"$work/fetch.log" 2>&1; then
                got=$candidate
                break
            fi
            echo "build_deps: the archive lists $candidate but does not serve its files" >&2
            rm -rf "$work/fetch"
        done
        if [ -z "$got" ]; then
            tail -n 20 "$work/fetch.log" >&2
            echo "build_deps: no version of $name the archive lists could be fetched" >&2
            return 1
        fi
        for dsc in "$work"/fetch/*.dsc; do
            (cd "$work" && dpkg-source --no-check -x "$dsc") >>"$work/fetch.log" 2>&1 ||
                { tail -n 20 "$work/fetch.log" >&2; return 1; }
        done
        rm -rf "$work/fetch"
        versions+=("$got")
    done
}
