// Page HTML autonome (la page avec les données du profil ouvert préchargées, qui s'ouvre seule sur
// une autre machine) et réinitialisation des données du profil ouvert.
// Publie : sjJsonPourScript, sjRemplacerPreload, sjPageAutonome, exporterHtmlAutonome, sjReinitialiser.
// Attend : CNT, DB, goPage, persist, sjAuDemarrage, sjCadre, sjDbWithPj, sjEchanges, sjIso, toast.
'use strict';
const { _sjRedessinerRegistres } = sjCadre;
const { _echSur, _echTelecharger } = sjEchanges;

// JSON posé dans un élément script : aucun « < » (ni « </script », ni « <!-- » qui ferait avaler la
// suite au lecteur HTML), et les séparateurs de ligne U+2028/U+2029 écrits en échappement, pour que
// la déclaration reste sur une ligne et soit retrouvée au prochain export.
function sjJsonPourScript(valeur) {
  return JSON.stringify(valeur).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

// Remplace chacune des deux déclarations (une ligne chacune, quel que soit l'espacement autour de
// « = ») par sa forme écrite avec les données données ; null quand l'une manque. Le mot qui déclare
// est gardé : les pages exportées par les versions d'avant écrivent var. Le remplacement passe par une
// fonction : « $& » ou « $' » dans les données restent du texte.
function sjRemplacerPreload(page, base, cnt) {
  const db = /^[ \t]*(var|let|const) _PRELOAD_DB[ \t]*=.*$/m;
  const compteurs = /^[ \t]*(var|let|const) _PRELOAD_CNT[ \t]*=.*$/m;
  if (!db.test(page) || !compteurs.test(page)) return null;
  return page
    .replace(db, (ligne, mot) => mot + ' _PRELOAD_DB  = ' + sjJsonPourScript(base) + ';')
    .replace(compteurs, (ligne, mot) => mot + ' _PRELOAD_CNT = ' + sjJsonPourScript(cnt) + ';');
}

function _echBase64Texte(texte) {
  const octets = new TextEncoder().encode(texte);
  let bin = '';
  for (let i = 0; i < octets.length; i += 0x8000) {
    bin += String.fromCharCode.apply(null, octets.subarray(i, i + 0x8000));
  }
  return btoa(bin);
}

function _echDataUrl(url) {
  return fetch(url).then((r) => {
    if (!r.ok) throw new Error(r.status + ' ' + url);
    return r.blob();
  }).then((b) => new Promise((resolve, reject) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resolve(lecteur.result);
    lecteur.onerror = () => reject(lecteur.error);
    lecteur.readAsDataURL(b);
  }));
}

function _echTexteUrl(url) {
  return fetch(url).then((r) => {
    if (!r.ok) throw new Error(r.status + ' ' + url);
    return r.text();
  });
}

// Une feuille de style dont les polices et images deviennent des adresses data:.
function _echCssAutonome(css, base) {
  const urls = [];
  css.replace(/url\(\s*(['"]?)([^'")]+)\1\s*\)/g, (m, q, u) => { if (!/^(data:|#)/.test(u)) urls.push(u); return m; });
  const uniques = [...new Set(urls)];
  return Promise.all(uniques.map((u) => _echDataUrl(new URL(u, base).href).catch(() => null))).then((datas) => {
    const table = new Map(uniques.map((u, i) => [u, datas[i]]));
    return css.replace(/url\(\s*(['"]?)([^'")]+)\1\s*\)/g, (m, q, u) => (table.get(u) ? 'url("' + table.get(u) + '")' : m));
  });
}

// Le texte de la page servie, avec ses scripts, styles, polices et images écrits dedans. Les scripts
// de la page elle-même (ceux qui portent les déclarations) sont écrits en clair, les autres en
// adresses data: qui gardent leur « defer ». Une ressource illisible garde son adresse d'origine.
function _echPageServie(adresse) {
  return _echTexteUrl(adresse).then((source) => {
    const doc = new DOMParser().parseFromString(source, 'text/html');
    const travaux = [];
    doc.querySelectorAll('script[src]').forEach((s) => {
      const url = new URL(s.getAttribute('src'), adresse).href;
      travaux.push(_echTexteUrl(url).then((js) => {
        if (/\/diligences\/[^/]+\.js$/.test(new URL(url).pathname) && !s.defer && !s.async) {
          s.removeAttribute('src');
          s.textContent = js.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '\\x3C!--');
        } else {
          s.setAttribute('src', 'data:text/javascript;base64,' + _echBase64Texte(js));
        }
      }).catch(() => {}));
    });
    doc.querySelectorAll('link[rel~="stylesheet"]').forEach((l) => {
      const url = new URL(l.getAttribute('href'), adresse).href;
      travaux.push(_echTexteUrl(url).then((css) => _echCssAutonome(css, url)).then((css) => {
        const style = doc.createElement('style');
        style.textContent = css.replace(/<\/style/gi, '<\\/style');
        l.replaceWith(style);
      }).catch(() => {}));
    });
    doc.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"], img[src]').forEach((el) => {
      const attr = el.tagName === 'IMG' ? 'src' : 'href';
      const v = el.getAttribute(attr);
      if (!v || /^data:/.test(v)) return;
      travaux.push(_echDataUrl(new URL(v, adresse).href).then((d) => el.setAttribute(attr, d)).catch(() => {}));
    });
    doc.querySelectorAll('link[rel="manifest"]').forEach((l) => l.remove());
    return Promise.all(travaux).then(() => '<!DOCTYPE html>\n' + doc.documentElement.outerHTML);
  });
}

// Quand la page servie n'est pas lisible (une page autonome ouverte depuis un fichier), la page
// affichée, sans la conversation de l'assistant ni la valeur d'un champ de mot de passe.
function _echPageAffichee() {
  const copie = document.documentElement.cloneNode(true);
  copie.querySelectorAll('#ai-msgs').forEach((el) => { el.innerHTML = ''; });
  copie.querySelectorAll('input[type="password"]').forEach((el) => el.removeAttribute('value'));
  copie.querySelectorAll('.modal-bg.open').forEach((el) => el.classList.remove('open'));
  return '<!DOCTYPE html>\n' + copie.outerHTML;
}

function sjPageAutonome(base, cnt) {
  const adresse = String(location.href).split('#')[0];
  const page = location.protocol !== 'file:'
    ? _echPageServie(adresse).catch(() => _echPageAffichee())
    : Promise.resolve(_echPageAffichee());
  return page.then((texte) => {
    const r = sjRemplacerPreload(texte, base, cnt);
    if (r === null) throw new Error('les données préchargées sont introuvables dans la page');
    return r;
  });
}

// Écrit le fichier « diligences-AAAA-MM-JJ-autonome.html » ; l'annonce attend que le fichier soit écrit.
function exporterHtmlAutonome(base) {
  const copie = base ? Promise.resolve(base) : Promise.resolve().then(() => sjDbWithPj(DB));
  return copie.then((b) => sjPageAutonome(b, CNT)).then((texte) =>
    _echTelecharger('diligences-' + sjIso(new Date()) + '-autonome.html', texte, 'text/html;charset=utf-8'))
    .then((ok) => {
      if (ok) toast('HTML autonome généré !', 'ok');
      return ok;
    }, (e) => {
      console.warn('[SJ] HTML autonome :', e);
      toast('HTML autonome impossible : ' + (e && e.message ? e.message : String(e)), 'err');
      return false;
    });
}

// Vide la base et les compteurs du profil ouvert, après deux confirmations. Les épingles, le journal
// des modifications et les pièces restent : seules la base et les compteurs repartent de zéro.
function sjReinitialiser() {
  if (!confirm('Réinitialiser TOUTES les données ? Cette action est irréversible.')) return false;
  if (!confirm('Confirmez-vous la reinitialisation complete ?')) return false;
  DB = { soc: [], ctr: [], lit: [], cons: [] };
  CNT = { s: 1, c: 1, l: 1, k: 1 };
  persist();
  _sjRedessinerRegistres();
  toast('Données réinitialisées', 'err');
  goPage('dashboard');
  return true;
}

sjAuDemarrage(function () {
  _echSur('btn-export-html', 'click', () => exporterHtmlAutonome());
  _echSur('btn-reset-all', 'click', () => sjReinitialiser());
});
