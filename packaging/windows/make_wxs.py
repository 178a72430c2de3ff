#!/usr/bin/env python3
"""Writes the WiX source of the MSI (for Debian's wixl) for every file of the
   unpacked zip folder: per machine into Program Files\\Tarvex, an entry with
   the icon in the shared Start menu, everything removed again on uninstall.
   make_wxs.py FOLDER VERSION > tarvex.wxs
   The sources are named relative to FOLDER: run wixl there."""
import os
import sys
import uuid
from xml.sax.saxutils import quoteattr

# Never change: Windows knows the product's versions by it.
UPGRADE_CODE = "6D1B0F5E-3C41-4E57-9A63-2B7E4F0C8D21"
# Component GUIDs follow from the file's place, so a rebuild keeps them.
NAMESPACE = uuid.UUID("4A0C9E2D-7B15-4F63-8E41-9D2A6C3B5F70")


def ident(prefix, relative):
    safe = "".join(c if c.isalnum() else "_" for c in relative)
    return f"{prefix}_{safe}"[:72]


def directory(out, folder, relative, indent, components):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        rel = os.path.join(relative, name) if relative else name
        if os.path.isdir(path):
            out.append(f'{indent}<Directory Id={quoteattr(ident("dir", rel))} Name={quoteattr(name)}>')
            directory(out, path, rel, indent + "  ", components)
            out.append(f"{indent}</Directory>")
            continue
        cid = ident("cmp", rel)
        guid = str(uuid.uuid5(NAMESPACE, rel.replace(os.sep, "/").lower())).upper()
        components.append(cid)
        out.append(f'{indent}<Component Id={quoteattr(cid)} Guid="{guid}" Win64="yes">')
        source = quoteattr(rel.replace(os.sep, "/"))
        out.append(f'{indent}  <File Id={quoteattr(ident("fil", rel))} Name={quoteattr(name)} '
                   f'Source={source} KeyPath="yes"/>')
        out.append(f"{indent}</Component>")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__ + "\n")
        return 2
    folder, version = argv[1], argv[2]
    components = []
    files = []
    directory(files, folder, "", "          ", components)
    icon = "tarvex.ico"
    out = f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Tarvex" Language="1033" Version="{version}" Manufacturer="Tarvex team"
           UpgradeCode="{UPGRADE_CODE}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="Tarvex Ethernet I/O controller tool {version}"/>
    <Media Id="1" Cabinet="tarvex.cab" EmbedCab="yes"/>
    <Icon Id="tarvex.ico" SourceFile={quoteattr(icon)}/>
    <Property Id="ARPPRODUCTICON" Value="tarvex.ico"/>
    <!-- A per-machine install puts its entry in the shared Start menu.
         Windows Installer takes ProgramMenuFolder from ALLUSERS by itself;
         Wine's keeps the user's folder, which lies in AppDataFolder, whatever
         ALLUSERS says: then the shared one, below CommonAppDataFolder. -->
    <CustomAction Id="shared_program_menu" Property="ProgramMenuFolder"
                  Value="[CommonAppDataFolder]Microsoft\\Windows\\Start Menu\\Programs\\"/>
    <InstallExecuteSequence>
      <Custom Action="shared_program_menu" Before="CostFinalize">ALLUSERS=1 AND ProgramMenuFolder ~&gt;&lt; AppDataFolder</Custom>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Tarvex">
{chr(10).join(files)}
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="cmp_start_menu" Guid="{uuid.uuid5(NAMESPACE, 'start-menu')}" Win64="yes">
          <Shortcut Id="tarvex_shortcut" Name="Tarvex" Description="Tarvex Ethernet I/O controller tool"
                    Target="[INSTALLDIR]tarvex.exe" WorkingDirectory="INSTALLDIR" Icon="tarvex.ico"/>
          <RegistryValue Root="HKLM" Key="Software\\Tarvex" Name="StartMenuEntry" Type="integer" Value="1"
                         KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1">
{chr(10).join(f'      <ComponentRef Id="{c}"/>' for c in components + ["cmp_start_menu"])}
    </Feature>
  </Product>
</Wix>
"""
    sys.stdout.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
