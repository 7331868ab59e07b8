// Cales pour les moteurs anciens : chacune n'agit que là où la fonction manque, sauf --vh.
// Le moteur de bureau (WebKitGTK) se présente comme Safari sans en avoir les manques : il est
// écarté par « Linux », sinon les cales Safari changeraient ses glisser-déposer et ses champs.
// Attend : sjAuDemarrage.
'use strict';
sjAuDemarrage(function () {
  const ua = (window.navigator && navigator.userAgent) || '';
  const safari = /^((?!chrome|android).)*safari/i.test(ua) && !/linux/i.test(ua);
  const mac = /Macintosh/.test(ua);
  const EP = typeof Element !== 'undefined' ? Element.prototype : null;

  if (EP && !EP.closest) {
    EP.closest = function (sel) {
      for (let n = this; n && n.nodeType === 1; n = n.parentElement) {
        if (n.matches ? n.matches(sel) : n.msMatchesSelector(sel)) return n;
      }
      return null;
    };
  }
  if (typeof NodeList !== 'undefined' && !NodeList.prototype.forEach) NodeList.prototype.forEach = Array.prototype.forEach;
  if (!String.prototype.includes) String.prototype.includes = function (s, d) { return this.indexOf(s, d) !== -1; };
  if (!Array.prototype.includes) Array.prototype.includes = function (v) { return this.indexOf(v) !== -1; };
  if (!String.prototype.replaceAll) String.prototype.replaceAll = function (a, b) { return this.split(a).join(b); };
  if (!Object.fromEntries) {
    Object.fromEntries = function (paires) {
      const o = {};
      Array.from(paires).forEach(function (p) { o[p[0]] = p[1]; });
      return o;
    };
  }
  if (window.navigator && !navigator.clipboard) {
    try {
      Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: function (texte) {
        return new Promise(function (ok, ko) {
          try {
            const zone = document.createElement('textarea');
            zone.value = String(texte);
            zone.setAttribute('readonly', '');
            zone.style.position = 'fixed'; zone.style.opacity = '0'; zone.style.top = '0'; zone.style.left = '0';
            document.body.appendChild(zone);
            zone.select();
            const fait = document.execCommand('copy');
            zone.remove();
            if (fait) ok(); else ko(new Error('Copie refusée par le navigateur.'));
          } catch (e) { ko(e); }
        });
      } } });
    } catch (e) { /* presse-papiers absent */ }
  }
  if (typeof Event !== 'undefined' && !('path' in Event.prototype)) {
    try {
      Object.defineProperty(Event.prototype, 'path', { configurable: true, get: function () { return this.composedPath ? this.composedPath() : []; } });
    } catch (e) { /* propriété figée */ }
  }
  if (typeof Promise === 'undefined') console.warn('[SJ] Promise non disponible — Safari trop ancien. Certaines fonctions IA seront inactives.');

  // --vh : la hauteur intérieure réelle (barres d'outils mobiles comprises).
  function hauteur() {
    const st = document.documentElement && document.documentElement.style;
    if (st && st.setProperty && window.innerHeight) st.setProperty('--vh', (window.innerHeight / 100) + 'px');
  }
  hauteur();
  window.addEventListener('resize', hauteur);
  window.addEventListener('orientationchange', function () { setTimeout(hauteur, 300); });

  if (safari) {
    document.documentElement.classList.add('is-safari');
    if (mac) document.documentElement.classList.add('is-mac');
    document.addEventListener('dragstart', function (e) { try { e.dataTransfer.effectAllowed = 'move'; } catch (x) { /* rien */ } }, true);
  }

  // Un champ date qui garde un texte invalide n'en est pas un : on le remplace par un texte guidé.
  let datesFaibles = false;
  try {
    const essai = document.createElement('input');
    essai.setAttribute('type', 'date');
    essai.value = 'x';
    datesFaibles = essai.value === 'x';
  } catch (e) { /* rien */ }

  document.addEventListener('DOMContentLoaded', function () {
    if (safari) {
      document.querySelectorAll('[style*="inset:"], [style*="inset :"]').forEach(function (el) {
        el.style.top = '0'; el.style.right = '0'; el.style.bottom = '0'; el.style.left = '0';
      });
      document.querySelectorAll('.modal-bg, #cmd-overlay, #ev-modal-overlay, #rapport-overlay').forEach(function (el) { el.style.transform = 'none'; });
    }
    if (datesFaibles) {
      document.querySelectorAll('input[type="date"]').forEach(function (el) {
        el.type = 'text';
        if (!el.placeholder) el.placeholder = 'AAAA-MM-JJ';
        el.pattern = '\\d{4}-\\d{2}-\\d{2}';
        el.style.fontFamily = 'inherit';
      });
    }
  });
});
