// Script d'initialisation : dans la fenêtre du shell, un téléchargement (lien « download » vers une
// adresse blob: ou data:) passe par le dialogue d'enregistrement natif, et une adresse https
// s'ouvre dans le navigateur du système. Injecté dans chaque cadre, après le pont, avant les
// scripts de la page. Publie window.ordalisSortie : la promesse du dernier enregistrement (vrai :
// écrit ; faux : annulé ou échoué ; jamais rejetée), absente avant le premier.
// Sans window.ordalisNatif (édition web), ne fait rien.
(function () {
  'use strict';
  if (!window.ordalisNatif || typeof window.ordalisNatif.invoke !== 'function') return;
  const invoke = window.ordalisNatif.invoke;
  const fetchOrigine = window.fetch.bind(window);
  const clicOrigine = HTMLAnchorElement.prototype.click;
  const ouvrirOrigine = window.open;

  function telechargeable(a) {
    return !!a && typeof a.hasAttribute === 'function' && a.hasAttribute('download') &&
      /^(blob:|data:)/.test(a.href);
  }

  function hexa(c) {
    if (c >= 0x30 && c <= 0x39) return c - 0x30;
    if (c >= 0x41 && c <= 0x46) return c - 0x37;
    if (c >= 0x61 && c <= 0x66) return c - 0x57;
    return -1;
  }

  // Les octets d'un texte dont chaque « %XY » vaut un octet.
  function octetsPourcent(texte) {
    const source = new TextEncoder().encode(texte);
    const sortie = new Uint8Array(source.length);
    let n = 0;
    for (let i = 0; i < source.length; i++) {
      if (source[i] === 0x25 && i + 2 < source.length && hexa(source[i + 1]) >= 0 && hexa(source[i + 2]) >= 0) {
        sortie[n++] = hexa(source[i + 1]) * 16 + hexa(source[i + 2]);
        i += 2;
      } else {
        sortie[n++] = source[i];
      }
    }
    return sortie.subarray(0, n);
  }

  // Une adresse data: décodée ici : la politique de sécurité (connect-src) refuse de la lire par
  // fetch. Formes base64 et pourcent.
  function octetsData(adresse) {
    const virgule = adresse.indexOf(',');
    if (virgule < 0) throw new Error('adresse data: sans virgule');
    const type = adresse.slice(5, virgule).trim();
    const octets = octetsPourcent(adresse.slice(virgule + 1));
    if (!/;\x20*base64$/i.test(type)) return octets;
    let latin1 = '';
    for (let i = 0; i < octets.length; i += 0x8000) {
      latin1 += String.fromCharCode.apply(null, octets.subarray(i, i + 0x8000));
    }
    const binaire = atob(latin1);
    const sortie = new Uint8Array(binaire.length);
    for (let i = 0; i < binaire.length; i++) sortie[i] = binaire.charCodeAt(i);
    return sortie;
  }

  function lire(adresse) {
    if (adresse.startsWith('data:')) return new Promise(resolve => resolve(octetsData(adresse)));
    return fetchOrigine(adresse).then(r => r.arrayBuffer()).then(b => new Uint8Array(b));
  }

  function enregistrer(a) {
    const nom = a.getAttribute('download') || 'document';
    const sortie = lire(a.href)
      .then(octets => invoke('enregistrer', octets, { headers: { 'x-nom': encodeURIComponent(nom) } }))
      .then(reponse => reponse === true)
      .catch(e => {
        console.warn('[Ordalis] enregistrement impossible :', e);
        window.alert("Le fichier n'a pas pu être enregistré.\n" + ((e && e.message) || e));
        return false;
      });
    window.ordalisSortie = sortie;
    return sortie;
  }

  function ouvrirLien(url) {
    invoke('ouvrir_lien', { url }).catch(e => console.warn('[Ordalis] lien non ouvert :', e));
  }

  HTMLAnchorElement.prototype.click = function click() {
    if (telechargeable(this)) {
      enregistrer(this);
      return undefined;
    }
    return clicOrigine.apply(this, arguments);
  };

  window.open = function open(adresse) {
    if (typeof adresse === 'string' && adresse.startsWith('https://')) {
      ouvrirLien(adresse);
      return null;
    }
    return ouvrirOrigine.apply(window, arguments);
  };

  // En capture sur le document : avant les gestionnaires de la page, qui reçoivent quand même le clic.
  document.addEventListener('click', e => {
    let a = null;
    try {
      a = e.target && typeof e.target.closest === 'function' ? e.target.closest('a[href]') : null;
    } catch (_) {
      a = null;
    }
    if (!a) return;
    if (telechargeable(a)) {
      e.preventDefault();
      enregistrer(a);
    } else if (typeof a.href === 'string' && a.href.startsWith('https://')) {
      e.preventDefault();
      ouvrirLien(a.href);
    }
  }, true);
})();
